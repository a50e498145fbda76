#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/mask/raster_mask.h"

// Selections by likeness to the colour at a seed point, in any format. A seed outside the image selects nothing.
// The wand's region is connected through the sides of pixels; `widen` adds a pixel all around it.

namespace reelpost::image {

/// No channel differs by more than `tolerance`.
bool ColorWithinTolerance(TRGB seed, TRGB color, int tolerance);

void MagicWandToMask(const TRasterBitmap& image, TPoint seed, int value, TRasterMask& mask, int tolerance, bool widen);

/// The region's outer outline. Widening stays within the region's bounding box.
std::vector<TPoint> MagicWandPolygon(const TRasterBitmap& image, TPoint seed, int tolerance, bool widen);

/// Every matching pixel, connected or not.
void ColorRangeToMask(const TRasterBitmap& image, TPoint seed, int value, TRasterMask& mask, int tolerance);

}  // namespace reelpost::image
