#pragma once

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

}  // namespace reelpost::inline platform
