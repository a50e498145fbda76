#pragma once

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

/// Copies a rectangle of `source` to the same place of `target`.
void CopyUnscaled(TBitmap& target, const TBitmap& source, const TRect& rect);

}  // namespace reelpost::image
