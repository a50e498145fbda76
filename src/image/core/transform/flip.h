#pragma once

#include "image/core/buffer/raster_bitmap.h"

// Flips and quarter turns. They are exact, serve every format, and take the alpha channel along.

namespace reelpost::image {

enum TFlipDirection : uint8_t { fdLeftRight, fdTopBottom };

void FlipBitmap(TRasterBitmap& image, TFlipDirection direction);

void RotateQuarterCW(TRasterBitmap& image);
void RotateQuarterCCW(TRasterBitmap& image);

}  // namespace reelpost::image
