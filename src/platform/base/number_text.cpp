#include "platform/base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/base/exception.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

namespace {

bool Consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

/// Drops a leading sign and answers whether it was a minus.
bool ConsumeSign(std::string_view& text) { return !Consume(text, "+") && Consume(text, "-"); }

template <typename T, typename... Format>
std::optional<T> ParseWhole(std::string_view text, Format... format) {
    T value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format...);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <typename Signed>
std::optional<Signed> ParseInteger(std::string_view text) {
    using Unsigned = std::make_unsigned_t<Signed>;
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const bool negative = ConsumeSign(text);
    const bool hexadecimal = Consume(text, "$") || Consume(text, "0x") || Consume(text, "0X");
    const auto magnitude = ParseWhole<Unsigned>(text, hexadecimal ? 16 : 10);
    const Unsigned largest = Unsigned{std::numeric_limits<Signed>::max()} + negative;
    if (!magnitude || (!hexadecimal && *magnitude > largest)) return std::nullopt;
    return static_cast<Signed>(negative ? 0 - *magnitude : *magnitude);
}

template <typename T>
T Require(std::optional<T> value, std::string_view text, const char* kind) {
    if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid " + kind + " value");
    return *value;
}

template <typename... Format>
std::string Print(double value, Format... format) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[512];
    std::string text(buffer, std::to_chars(buffer, std::end(buffer), value, format...).ptr);
    const size_t exponent = text.find('e');
    if (exponent == std::string::npos) return text;
    return text.substr(0, exponent) + "E" + std::to_string(StrToInt(text.substr(exponent + 1)));
}

}  // namespace

std::optional<int64_t> TryStrToInt64(std::string_view text) { return ParseInteger<int64_t>(text); }
std::optional<int32_t> TryStrToInt(std::string_view text) { return ParseInteger<int32_t>(text); }

std::optional<double> TryStrToFloat(std::string_view text) {
    text = Trim(text);
    const bool negative = ConsumeSign(text);
    const auto magnitude = text.starts_with('-') ? std::nullopt : ParseWhole<double>(text);
    if (!magnitude) return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

int64_t StrToInt64(std::string_view text) { return Require(TryStrToInt64(text), text, "integer"); }
int32_t StrToInt(std::string_view text) { return Require(TryStrToInt(text), text, "integer"); }
double StrToFloat(std::string_view text) { return Require(TryStrToFloat(text), text, "floating point"); }

std::string IntToHex(uint64_t value, int digits) {
    char buffer[16];
    const std::string_view text(buffer, std::to_chars(buffer, std::end(buffer), value, 16).ptr - buffer);
    return std::string(std::max(digits - static_cast<int>(text.size()), 0), '0') + UpperCase(text);
}

std::string FloatToStr(double value, int digits) {
    return value == 0 ? "0" : Print(value, std::chars_format::general, std::clamp(digits, 1, 18));
}

std::string FloatToExactStr(double value) {
    const double magnitude = std::abs(value);
    return magnitude >= 1e-4 && magnitude < 1e15 ? Print(value, std::chars_format::fixed) : Print(value);
}

std::string FloatToFixedStr(double value, int decimals) {
    std::string text = Print(value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
    return text;
}

}  // namespace reelpost::inline platform
