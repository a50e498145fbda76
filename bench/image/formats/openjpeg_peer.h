#pragma once

#include "image/core/buffer/raster_bitmap.h"

// Bare OpenJPEG at its best: every core, a file in memory, lossless coding with the resolution levels that our
// writer picks for the size.

namespace reelpost::image::peer {

void ReadJ2000(ByteSpan file);
/// In square tiles of `tile` pixels, or as one tile when it is 0.
Bytes WriteJ2000(const TRasterBitmap& image, int tile = 0);

}  // namespace reelpost::image::peer
