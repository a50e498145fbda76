#include "image/core/support/postscript_encodings.h"

#include <algorithm>

namespace reelpost::image {
namespace {

constexpr size_t kGroupSize = 4;
constexpr size_t kLineLength = 75;
constexpr size_t kMaxRun = 128;
constexpr uint8_t kEndOfData = 128;

size_t RepeatLength(ByteSpan rest) {
    size_t length = 1;
    while (length < std::min(rest.size(), kMaxRun) && rest[length] == rest[0]) ++length;
    return length;
}

/// Up to where the next repeat begins.
size_t LiteralLength(ByteSpan rest) {
    const ByteSpan window = rest.first(std::min(rest.size(), kMaxRun + 1));
    return std::min<size_t>(std::ranges::adjacent_find(window) - window.begin(), kMaxRun);
}

}  // namespace

std::string Ascii85EncodeGroup(ByteSpan group) {
    uint32_t value = 0;
    for (size_t i = 0; i < kGroupSize; ++i) value = value << 8 | (i < group.size() ? group[i] : 0);
    if (value == 0 && group.size() == kGroupSize) return "z";
    std::string digits(kGroupSize + 1, '!');
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, value /= 85) *digit += value % 85;
    return digits.substr(0, group.size() + 1);
}

std::string Ascii85EncodeBuffer(ByteSpan bytes, size_t* characters) {
    std::string text;
    size_t line_start = 0;
    for (size_t i = 0; i < bytes.size(); i += kGroupSize) {
        const std::string group = Ascii85EncodeGroup(bytes.subspan(i, std::min(kGroupSize, bytes.size() - i)));
        text += group;
        if (characters) *characters += group.size();
        if (text.size() - line_start >= kLineLength) line_start = text.append("\r\n").size();
    }
    text += "~>\r\n";
    return text;
}

Bytes RunLengthEncode(ByteSpan bytes) {
    Bytes encoded;
    while (!bytes.empty()) {
        size_t length = RepeatLength(bytes);
        if (length > 1) {
            encoded.push_back(257 - length);
            encoded.push_back(bytes[0]);
        } else {
            length = LiteralLength(bytes);
            encoded.push_back(length - 1);
            encoded.insert(encoded.end(), bytes.begin(), bytes.begin() + length);
        }
        bytes = bytes.subspan(length);
    }
    encoded.push_back(kEndOfData);
    return encoded;
}

}  // namespace reelpost::image
