#pragma once

#include "image/core/buffer/raster_bitmap.h"

// The bare libraries, with the settings that our codecs start with. They read into fresh memory and do not survive
// bad data.

namespace reelpost::image::peer {

void ReadJpeg(ByteSpan file);
void WriteJpeg(const TRasterBitmap& image, TStream& out);
void ReadPng(ByteSpan file);
void WritePng(const TRasterBitmap& image, TStream& out);
/// These two work on palette indexes.
void ReadGif(ByteSpan file);
void WriteGif(const TRasterBitmap& image, TStream& out);

}  // namespace reelpost::image::peer
