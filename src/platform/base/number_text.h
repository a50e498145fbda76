#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reelpost::inline platform {

// Nothing here depends on the locale: the decimal separator is always ".".

/// Accepts leading blanks, a sign, and decimal digits or hexadecimal ones after "$" or "0x".
std::optional<int64_t> TryStrToInt64(std::string_view text);
/// As above, within 32 bits. Hexadecimal text may use all of them: "$FFFFFFFF" is -1.
std::optional<int32_t> TryStrToInt(std::string_view text);
/// Accepts surrounding blanks, an exponent, "INF" and "NAN".
std::optional<double> TryStrToFloat(std::string_view text);

/// These throw `EConvertError`.
int64_t StrToInt64(std::string_view text);
int32_t StrToInt(std::string_view text);
double StrToFloat(std::string_view text);

/// Upper-case, padded with zeros to at least `digits`.
std::string IntToHex(uint64_t value, int digits);

/// At most `digits` significant digits, with an exponent ("1E20") where that is needed. Also "INF", "-INF", "NAN".
std::string FloatToStr(double value, int digits = 15);
/// The shortest text that reads back as the same value.
std::string FloatToExactStr(double value);
/// Exactly `decimals` digits after the point.
std::string FloatToFixedStr(double value, int decimals);

}  // namespace reelpost::inline platform
