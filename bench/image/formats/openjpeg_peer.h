#pragma once

#include "image/core/buffer/raster_bitmap.h"

// Bare OpenJPEG at its best: every core, a file in memory, lossless coding with the resolution levels that our
// writer picks for the size.

namespace reelpost::image::peer {

void ReadJ2000(ByteSpan file);
/// Answers the file's size.
size_t WriteJ2000(const TRasterBitmap& image);

}  // namespace reelpost::image::peer
