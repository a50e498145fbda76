#include "image/codecs/pxm/pxm_header.h"

#include <charconv>

#include "platform/base/stream.h"

namespace reelpost::image {
namespace pxm {

std::optional<Magic> MagicOf(std::string_view token) {
    if (token.size() != 2 || token[0] != 'P' || token[1] < '1' || token[1] > '6') return std::nullopt;
    return static_cast<Magic>(token[1] - '0');
}

int64_t NumberOf(std::string_view token) {
    int64_t value = -1;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size() && value <= INT32_MAX ? value : -1;
}

bool IsComment(std::string_view token) { return token.starts_with('#'); }

}  // namespace pxm

namespace {

bool IsTokenByte(uint8_t byte) { return std::isalnum(byte) && byte < 0x80; }

bool IsBlank(char c) { return static_cast<uint8_t>(c) <= ' '; }

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::string ReadPXMToken(TStream& stream) {
    std::string token;
    uint8_t byte = 0;
    while (stream.Read(&byte, 1) == 1) {
        if (byte == '#') {
            std::string text;
            while (stream.Read(&byte, 1) == 1 && byte != '\r' && byte != '\n') text += static_cast<char>(byte);
            return "#" + Trimmed(text);
        }
        if (IsTokenByte(byte)) {
            token += static_cast<char>(byte);
            while (stream.Read(&byte, 1) == 1 && IsTokenByte(byte)) token += static_cast<char>(byte);
            return token;
        }
    }
    return token;
}

bool IsPXMStream(TStream& stream) {
    using namespace pxm;
    constexpr int kMostTokens = 501;
    const PositionRestorer restorer(stream);
    std::optional<Magic> magic;
    int64_t width = 0, height = 0;
    for (int i = 0; i < kMostTokens; ++i) {
        const std::string token = ReadPXMToken(stream);
        if (IsComment(token)) continue;
        if (!magic) {
            magic = MagicOf(token);
            if (!magic) return false;
        } else if (width == 0) {
            width = NumberOf(token);
        } else {
            height = NumberOf(token);
            break;
        }
        if (token.empty()) break;
    }
    return magic && width > 0 && height > 0;
}

}  // namespace reelpost::image
