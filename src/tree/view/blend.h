#pragma once

#include "platform/graphics/bitmap.h"

namespace reelpost::tree {

/// Where the weight of the source comes from; `rbColor` has a colour for a source.
enum TRowBlendMode { rbConstant, rbSourceAlpha, rbScaledSourceAlpha, rbColor };

/// Blends `rect` of `source` onto `destination` at `target` and adds `bias` to every channel. With `rbColor`, `bias`
/// is the colour and `rect` lies in `destination`. Weights count in 256ths, so 255 is not quite opaque.
/// Coordinates are pixels; what lies outside either bitmap is left out. Only 32-bit bitmaps are blended.
void BlendRect(const TBitmap* source, TBitmap& destination, const TRect& rect, TPoint target, TRowBlendMode mode,
               uint8_t alpha, int bias);

/// Blends a colour over a rectangle given in the coordinates of a bitmap's canvas, within its clip.
void BlendColor(TCanvas& canvas, const TRect& rect, TColor color, uint8_t alpha);

}  // namespace reelpost::tree
