#pragma once

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/base/exception.h"
#include "platform/base/rounding.h"

namespace reelpost::swf {

constexpr int kTwipsPerPixel = 20;

/// A movie's content is malformed, or a value does not fit the field that must hold it.
struct ESWFError : Exception {
    using Exception::Exception;
};

[[noreturn]] inline void FailToFit(int64_t value) {
    throw ESWFError("The value " + std::to_string(value) + " does not fit its field");
}

template <std::integral T>
T Narrow(int64_t value) {
    if (!std::in_range<T>(value)) FailToFit(value);
    return static_cast<T>(value);
}

constexpr int UnsignedBitCount(uint32_t value) { return std::bit_width(value); }
constexpr uint32_t Magnitude(int64_t value) { return value < 0 ? -value : value; }
/// 0 for 0; otherwise the bits of the magnitude, and `extra` more for the sign.
constexpr int SignedBitCount(int64_t value, int extra = 1) {
    return value == 0 ? 0 : UnsignedBitCount(Magnitude(value)) + extra;
}
/// Whether a field of that width holds the value in two's complement.
constexpr bool FitsSignedBits(int32_t value, int bits) {
    return bits <= 32 && (value == 0 || UnsignedBitCount(value < 0 ? ~value : value) < bits);
}
constexpr uint32_t MaxAbs2(int a, int b) { return std::max(Magnitude(a), Magnitude(b)); }
constexpr uint32_t MaxAbs4(int a, int b, int c, int d) { return std::max(MaxAbs2(a, b), MaxAbs2(c, d)); }
/// The least significant bit is number 1.
constexpr bool IsBitSet(uint16_t value, int number) { return value >> (number - 1) & 1; }

constexpr float FixedToFloat(int32_t fixed) { return fixed / 65536.0; }
inline int32_t FloatToFixed(double value) { return Narrow<int32_t>(Trunc<int64_t>(value * 65536)); }
constexpr float Fixed8Dot8ToFloat(uint16_t fixed) { return fixed / 256.0f; }
inline uint16_t FloatToFixed8Dot8(double value) { return static_cast<uint16_t>(Round<int64_t>(value * 256)); }

constexpr double CubicBezierCoord(double p0, double p1, double p2, double p3, double t) {
    const double b = 3 * (p1 - p0), c = 3 * (p2 - p1) - b;
    return (p3 - p0 - c - b) * t * t * t + c * t * t + b * t + p0;
}

}  // namespace reelpost::swf
