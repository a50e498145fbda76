#pragma once

#include "image/core/buffer/raster_bitmap.h"

// The bare libraries, with the settings that our codecs start with. They do not survive bad data. JPEG and PNG
// are read into the same kind of memory as ours, whose cost would otherwise hide that of decoding.

namespace reelpost::image::peer {

void ReadJpeg(ByteSpan file);
void WriteJpeg(const TRasterBitmap& image, TStream& out);
void ReadPng(ByteSpan file);
void WritePng(const TRasterBitmap& image, TStream& out);
/// These two work on palette indexes.
void ReadGif(ByteSpan file);
void WriteGif(const TRasterBitmap& image, TStream& out);

}  // namespace reelpost::image::peer
