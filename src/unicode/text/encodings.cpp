#include "unicode/text/encodings.h"

#include "platform/base/exception.h"
#include "platform/base/text.h"

namespace reelpost::unicode {

namespace {

constexpr size_t kSurrogateBytes = 3;

/// Code page 0 has always meant "the system's" as well.
bool IsSystemCodePage(int code_page) { return code_page == DefaultAnsiCodePage || code_page == 0; }

/// Where the first surrogate written as a three-byte form starts, or the length.
size_t FindEncodedSurrogate(std::string_view bytes) {
    for (size_t at = 0; (at = bytes.find('\xED', at)) != bytes.npos && at + kSurrogateBytes <= bytes.size(); ++at) {
        if ((bytes[at + 1] & 0xE0) == 0xA0 && (bytes[at + 2] & 0xC0) == 0x80) return at;
    }
    return bytes.size();
}

size_t FindUnpairedSurrogate(std::u16string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (IsLowSurrogate(text[at])) return at;
        if (!IsHighSurrogate(text[at])) continue;
        if (at + 1 == text.size() || !IsLowSurrogate(text[at + 1])) return at;
        ++at;
    }
    return text.size();
}

enum class InvalidBytes { kReplace, kSpoilAll };

std::u16string DecodeUtf8With(std::string_view bytes, InvalidBytes invalid) {
    std::u16string text;
    while (true) {
        const std::string_view standard = bytes.substr(0, FindEncodedSurrogate(bytes));
        if (invalid == InvalidBytes::kSpoilAll && !IsValidUtf8(standard)) return {};
        text += ToUtf16(standard);
        bytes.remove_prefix(standard.size());
        if (bytes.empty()) return text;
        text += static_cast<char16_t>(0xD000 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F));
        bytes.remove_prefix(kSurrogateBytes);
    }
}

}  // namespace

std::u16string AnsiToWide(std::string_view bytes, int code_page) {
    if (IsSystemCodePage(code_page)) return DecodeUtf8Leniently(bytes);
    if (code_page == kUtf7CodePage) return DecodeUtf7(bytes);
    if (code_page == kUtf8CodePage) return DecodeUtf8(bytes);
    try {
        return DecodeCodePage(bytes, code_page);
    } catch (const EConvertError&) {
        return {};
    }
}

std::string WideToAnsi(std::u16string_view text, int code_page) {
    if (IsSystemCodePage(code_page)) return ToUtf8(text);
    if (code_page == kUtf7CodePage) return EncodeUtf7(text);
    if (code_page == kUtf8CodePage) return EncodeUtf8(text);
    try {
        return EncodeCodePage(text, code_page);
    } catch (const EConvertError&) {
        return {};
    }
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string bytes;
    while (true) {
        const size_t end = FindUnpairedSurrogate(text);
        bytes += ToUtf8(text.substr(0, end));
        if (end == text.size()) return bytes;
        bytes +=
            {'\xED', static_cast<char>(0x80 | (text[end] >> 6 & 0x3F)), static_cast<char>(0x80 | (text[end] & 0x3F))};
        text.remove_prefix(end + 1);
    }
}

std::u16string DecodeUtf8(std::string_view bytes) { return DecodeUtf8With(bytes, InvalidBytes::kSpoilAll); }

std::u16string DecodeUtf8Leniently(std::string_view bytes) { return DecodeUtf8With(bytes, InvalidBytes::kReplace); }

Bytes EncodeUtf16(std::u16string_view text, std::endian order) {
    Bytes bytes(2 * text.size());
    for (size_t i = 0; i < text.size(); ++i) Store<char16_t>(&bytes[2 * i], text[i], order);
    return bytes;
}

std::u16string DecodeUtf16(ByteSpan bytes, std::endian order) {
    std::u16string text(bytes.size() / 2, 0);
    for (size_t i = 0; i < text.size(); ++i) text[i] = Load<char16_t>(&bytes[2 * i], order);
    return text;
}

void SwapWideByteOrder(std::span<char16_t> text) {
    for (char16_t& unit : text) {
        if (unit == 0) return;
        unit = std::rotl<uint16_t>(unit, 8);
    }
}

}  // namespace reelpost::unicode
