#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/geometry.h"

namespace reelpost::inline platform {
class TBitmap;
}

namespace reelpost::image {

/// Stretches the `from` rectangle of `source` onto the `to` rectangle of `target`, both 24-bit bitmaps, the way a
/// halftone blit does: every target pixel takes the mean of the source pixels that fall on it, or the nearest one
/// when the picture grows. A rectangle whose right lies left of its left, or its bottom above its top, mirrors the
/// picture. What falls outside `target` is lost; source pixels outside `source` repeat its edge. The source may be
/// the target when the two rectangles do not overlap.
void HalftoneStretch(TBitmap& target, const TRect& to, const TBitmap& source, const TRect& from);

/// Copies `count` bytes between rows that do not overlap, or that are the same. The C library's copy runs at a third
/// of its speed between rows whose offsets within a cache line differ, as those of separately allocated frames
/// often do; this one does not care.
void CopyRowBytes(uint8_t* to, const uint8_t* from, size_t count);

/// Copies a rectangle of `source` to the same place of `target`.
void CopyUnscaled(TBitmap& target, const TBitmap& source, const TRect& rect);

}  // namespace reelpost::image
