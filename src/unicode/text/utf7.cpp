#include <array>

#include "unicode/text/encodings.h"
#include "unicode/text/errors.h"

namespace reelpost::unicode {

namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr auto kDigitValues = [] {
    std::array<int8_t, 128> values;
    values.fill(-1);
    for (size_t i = 0; i < kBase64.size(); ++i) values[kBase64[i]] = static_cast<int8_t>(i);
    return values;
}();

/// Negative for what is no base-64 digit.
int DigitValue(char16_t unit) { return unit < kDigitValues.size() ? kDigitValues[unit] : -1; }

bool MustShift(char16_t unit) {
    if (unit < ' ') return unit != '\t' && unit != '\r' && unit != '\n';
    return unit == '+' || unit == '\\' || unit >= '~';
}

/// Regroups bits, most significant first.
class BitQueue {
public:
    int Count() const { return count_; }

    void Push(uint32_t value, int width) {
        bits_ = bits_ << width | value;
        count_ += width;
    }

    uint32_t Pop(int width) {
        count_ -= width;
        return bits_ >> count_ & ((1u << width) - 1);
    }

private:
    uint32_t bits_ = 0;
    int count_ = 0;
};

/// Encodes the units that must be shifted at the start of `text`, and takes them off it.
void EncodeRun(std::u16string_view& text, std::string& bytes) {
    BitQueue queue;
    for (; !text.empty() && MustShift(text.front()); text.remove_prefix(1)) {
        queue.Push(text.front(), 16);
        while (queue.Count() >= 6) bytes += kBase64[queue.Pop(6)];
    }
    if (queue.Count() > 0) {
        queue.Push(0, 6 - queue.Count());
        bytes += kBase64[queue.Pop(6)];
    }
    if (!text.empty() && (text.front() == '-' || DigitValue(text.front()) >= 0)) bytes += '-';
}

[[noreturn]] void RejectInput() { throw EUniGeneralError("Invalid UTF7"); }

/// Decodes what follows a "+", and takes it off `bytes` with any closing "-".
void DecodeRun(std::string_view& bytes, std::u16string& text) {
    const size_t length_before = text.size();
    if (bytes.starts_with('-')) text += u'+';
    BitQueue queue;
    for (int digit; !bytes.empty() && (digit = DigitValue(uint8_t(bytes.front()))) >= 0; bytes.remove_prefix(1)) {
        queue.Push(digit, 6);
        if (queue.Count() >= 16) text += static_cast<char16_t>(queue.Pop(16));
    }
    if (text.size() == length_before || queue.Pop(queue.Count()) != 0) RejectInput();
    if (bytes.starts_with('-')) bytes.remove_prefix(1);
}

}  // namespace

std::string EncodeUtf7(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    while (!text.empty()) {
        const char16_t unit = text.front();
        if (unit != '+' && MustShift(unit)) {
            bytes += '+';
            EncodeRun(text, bytes);
        } else {
            bytes += static_cast<char>(unit);
            if (unit == '+') bytes += '-';
            text.remove_prefix(1);
        }
    }
    return bytes;
}

std::u16string DecodeUtf7(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const uint8_t byte = bytes.front();
        bytes.remove_prefix(1);
        if (byte > 0x7F) RejectInput();
        if (byte == '+') {
            DecodeRun(bytes, text);
        } else {
            text += byte;
        }
    }
    return text;
}

}  // namespace reelpost::unicode
