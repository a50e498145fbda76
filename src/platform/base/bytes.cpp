#include "platform/base/bytes.h"

#include "platform/base/exception.h"

namespace reelpost::inline platform {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw EConvertError("Invalid hexadecimal data");
}

}  // namespace

std::string BytesToHex(ByteSpan bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

Bytes HexToBytes(std::string_view text) {
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    bool low_digit = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (low_digit) {
            bytes.back() |= HexDigit(c);
        } else {
            bytes.push_back(HexDigit(c) << 4);
        }
        low_digit = !low_digit;
    }
    if (low_digit) throw EConvertError("Invalid hexadecimal data");
    return bytes;
}

}  // namespace reelpost::inline platform
