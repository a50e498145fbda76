#pragma once

#include <algorithm>

#include "platform/base/rounding.h"

namespace reelpost::image {

/// Unlike `std::clamp` it accepts crossed limits; `min` is tested first.
constexpr int ClampInt(int value, int min, int max) { return value <= min ? min : std::min(value, max); }
constexpr uint8_t ClampByte(int value) { return std::clamp(value, 0, 255); }

inline int FloorToInt(double value) { return Trunc(std::floor(value)); }
inline int CeilToInt(double value) { return Trunc(std::ceil(value)); }

constexpr void SortRectCorners(int& x1, int& y1, int& x2, int& y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
}

/// Throws `EInvalidOperation` for a negative power of 0.
long double IntegerPower(long double base, int exponent);

/// Exact for whole exponents. Throws `EInvalidOperation` where there is no real result.
long double RealPower(long double base, long double exponent);

/// Never throws: every power of 0 but the zeroth is 0.
double DoublePower(double base, double exponent);

}  // namespace reelpost::image
