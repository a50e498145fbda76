#include "image/core/support/base64.h"

#include <algorithm>

#include "image/core/support/stream_io.h"

namespace reelpost::image {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupCharacters = 4;

}  // namespace

std::string Base64EncodeGroup(ByteSpan group) {
    uint32_t bits = 0;
    for (size_t i = 0; i < kGroupBytes; ++i) bits = bits << 8 | (i < group.size() ? group[i] : 0);
    std::string text(kGroupCharacters, '=');
    for (size_t i = 0; i <= std::min(group.size(), kGroupBytes); ++i) text[i] = kAlphabet[bits >> (18 - 6 * i) & 63];
    return text;
}

void WriteStreamAsBase64Lines(TStream& source, TStream& text, int line_length) {
    const size_t groups_per_line = (std::max(line_length, 1) + kGroupCharacters - 1) / kGroupCharacters;
    for (Bytes bytes; AppendFromStream(bytes, source, groups_per_line * kGroupBytes) > 0; bytes.clear()) {
        std::string line;
        for (size_t i = 0; i < bytes.size(); i += kGroupBytes) {
            line += Base64EncodeGroup(ByteSpan(bytes).subspan(i, std::min(kGroupBytes, bytes.size() - i)));
        }
        WriteLineCRLF(text, line);
    }
}

}  // namespace reelpost::image
