#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

using Histogram = std::array<int64_t, 256>;

enum TColorChannel : uint8_t { chBlue, chGreen, chRed };

/// Gives an `ra24RGB` or `raRGB48` target the colour distribution of an `ra24RGB` reference.
void MatchHistogram(const TRasterBitmap& reference, TRasterBitmap& target);

/// One channel of that; `reference` counts `pixel_count` pixels. 16-bit samples keep only 8 bits of precision.
void MatchChannelHistogram(TRasterBitmap& target, TColorChannel channel, const Histogram& reference,
                           int64_t pixel_count);

}  // namespace reelpost::image
