#pragma once

#include <climits>

#include "image/core/buffer/raster_bitmap.h"

// Bare OpenJPEG at its best: every core, a file in memory, lossless coding with the resolution levels that our
// writer picks for the size.

namespace reelpost::image::peer {

/// Whole, or in bands of `band_rows` rows from the top when it is not 0, at most `bands` of them. A single tile's code
/// stream is read whole all the same.
void ReadJ2000(ByteSpan file, int band_rows = 0, int bands = INT_MAX);
/// In square tiles of `tile` pixels, or as one tile when it is 0; compressed `ratio` times, or lossless when it is 0.
Bytes WriteJ2000(const TRasterBitmap& image, int tile = 0, float ratio = 0);

}  // namespace reelpost::image::peer
