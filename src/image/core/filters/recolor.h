#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/progress.h"

// Operations that give each pixel a new colour. Areas are clipped; formats that are not named stay as they are.

namespace reelpost::image {

/// `ra24RGB`, which keeps its three channels.
void ConvertToGrayRect(TRasterBitmap& image, const TRect& area, const ProgressCallback& progress = {});

/// `ra24RGB`, and `ra1g`, where any colour with some red is white.
void FillRectColor(TRasterBitmap& image, const TRect& area, TRGB color, const ProgressCallback& progress = {});

/// Leaves an `ra24RGB` image with at most `color_count` colours, and answers that many.
std::vector<TRGB> QuantizeToPalette(TRasterBitmap& image, int color_count, const ProgressCallback& progress = {});

}  // namespace reelpost::image
