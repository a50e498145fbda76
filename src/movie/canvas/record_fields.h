#pragma once

#include "platform/base/byte_reader.h"
#include "platform/base/bytes.h"
#include "platform/base/geometry.h"

namespace reelpost::movie {

// Fields of enhanced metafile records, read as the format lays them out.

/// A little-endian value at a record offset; 0 past the record's end.
template <typename T>
T LoadLE(ByteSpan record, size_t offset) {
    return record.size() >= offset + sizeof(T) ? Load<T>(record.data() + offset) : T{};
}

inline TPoint ReadPointL(ByteReader& in) {
    const int32_t x = in.Read<int32_t>();
    return {x, in.Read<int32_t>()};
}

inline TRect ReadRectL(ByteReader& in) {
    const int32_t left = in.Read<int32_t>(), top = in.Read<int32_t>();
    const int32_t right = in.Read<int32_t>();
    return {left, top, right, in.Read<int32_t>()};
}

/// Far beyond any stage, but within what a movie's coordinates hold in twips; in pixels from the origin.
constexpr int kFarthest = 1 << 20;

/// A rectangle of device pixels as a record gives it, within reach of a movie's coordinates.
inline TRect WithinReach(const TRect& rect) {
    const auto clamp = [](int value) { return std::clamp(value, -kFarthest, kFarthest); };
    return {clamp(rect.Left), clamp(rect.Top), clamp(rect.Right), clamp(rect.Bottom)};
}

/// The bounds rectangle that drawing records carry first, in device pixels.
inline TRect RecordBounds(ByteSpan record) {
    return WithinReach({LoadLE<int32_t>(record, 8), LoadLE<int32_t>(record, 12), LoadLE<int32_t>(record, 16),
                        LoadLE<int32_t>(record, 20)});
}

/// Whether a record's inclusive bounds say where it draws. Writers that keep no bounds leave them empty (right
/// left of left or bottom above top) or all at one point.
inline bool HasBounds(const TRect& bounds) {
    return bounds.Right >= bounds.Left && bounds.Bottom >= bounds.Top &&
           (bounds.Right != bounds.Left || bounds.Bottom != bounds.Top);
}

/// Left not right of right, top not below bottom.
inline TRect Normalized(TRect rect) {
    if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
    return rect;
}

}  // namespace reelpost::movie
