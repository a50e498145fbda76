#pragma once

#include <cmath>

#include "platform/base/byte_reader.h"
#include "platform/base/geometry.h"

namespace reelpost::inline platform {

// The 32-bit point, size and rectangle fields of enhanced metafile records.

inline TPoint ReadPoint(ByteReader& in) {
    const int x = in.Read<int32_t>();
    return {x, in.Read<int32_t>()};
}

inline TSize ReadSize(ByteReader& in) {
    const int cx = in.Read<int32_t>();
    return {cx, in.Read<int32_t>()};
}

inline TRect ReadRect(ByteReader& in) {
    TRect r;
    r.Left = in.Read<int32_t>();
    r.Top = in.Read<int32_t>();
    r.Right = in.Read<int32_t>();
    r.Bottom = in.Read<int32_t>();
    return r;
}

/// The nearest whole number, kept far within an `int` so that arithmetic on it cannot overflow; 0 for what is
/// no number.
inline int RoundClamped(double value) {
    if (!std::isfinite(value)) return 0;
    return int(std::lround(std::clamp(value, -1e9, 1e9)));
}

}  // namespace reelpost::inline platform
