#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// Keeps the rectangle, whose corners are inclusive, with its alpha. Crossed corners change nothing.
void CropBitmap(TRasterBitmap& image, int x1, int y1, int x2, int y2);

/// The box around all that is not fully transparent, with all four edges inclusive. When nothing is visible, its
/// corners are crossed: (width, height) and (-1, -1).
TRect OpaqueAlphaBounds(const TRasterBitmap& image);

}  // namespace reelpost::image
