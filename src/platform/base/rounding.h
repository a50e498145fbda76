#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace reelpost::inline platform {

/// Toward zero. Values beyond `T` give its nearest limit, and NaN gives 0.
template <std::integral T = int>
constexpr T Trunc(double value) {
    using Limits = std::numeric_limits<T>;
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    if (value > static_cast<double>(Limits::min())) return static_cast<T>(value);
    return value < 0 ? Limits::min() : 0;
}

/// To the nearest integer, halves to even; limits as in `Trunc`.
template <std::integral T = int>
T Round(double value) {
    return Trunc<T>(std::rint(value));
}

/// `value * multiplier / divisor` in 64 bits, halves away from zero; -1 for a zero divisor or an overflow.
constexpr int MulDiv(int value, int multiplier, int divisor) {
    if (divisor == 0) return -1;
    const int64_t product = int64_t{value} * multiplier;
    const int64_t half = (product < 0) == (divisor < 0) ? divisor / 2 : -(divisor / 2);
    const int64_t result = (product + half) / divisor;
    return std::in_range<int>(result) ? static_cast<int>(result) : -1;
}

}  // namespace reelpost::inline platform
