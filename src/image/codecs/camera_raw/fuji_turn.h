#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// How far the lit pixels of the top output row reach on each side of the turned layout's corner.
constexpr int kCornerReach = 3;

/// Turns back the 45-degree layout that the Fuji loaders store, in an `ra24RGB` or `raRGB48` bitmap. `corner` is the
/// output column of the layout's top corner. False when the bitmap cannot hold the result.
[[nodiscard]] bool RotateFujiBitmap(TRasterBitmap& bitmap, int corner);

}  // namespace reelpost::image
