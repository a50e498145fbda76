#pragma once

#include "platform/base/rounding.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::tree {

/// A blank bitmap of `size` canvas units that has `scale` pixels for each.
inline TBitmap MakeBackBuffer(TSize size, double scale, TPixelFormat format = pf32bit) {
    const auto pixels = [&](int units) { return Trunc(std::ceil(std::max(units, 0) * scale)); };
    TBitmap bitmap(pixels(size.Width), pixels(size.Height), format);
    bitmap.SetScale(scale);
    return bitmap;
}

/// The same with an alpha channel, wholly transparent.
inline TBitmap MakeTransparentBitmap(TSize size, double scale) {
    TBitmap bitmap = MakeBackBuffer(size, scale);
    bitmap.SetHasAlpha(true);
    return bitmap;
}

}  // namespace reelpost::tree
