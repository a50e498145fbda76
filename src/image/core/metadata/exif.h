#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

class TRasterBitmap;

/// What the body of an EXIF APP1 segment starts with. A TIFF structure follows, whose offsets count from there.
constexpr std::string_view kExifHeader{"Exif\0\0", 6};

/// The header's last byte is not compared, because some cameras put something else there.
bool IsExifBlock(ByteSpan body);

/// How far ahead of the stream's position the first TIFF header lies, if within 128 KB; else -1. The headers of
/// TIFF-like camera formats count too. The position is restored.
int64_t FindTiffHeader(TStream& stream);

/// Turns upright an image that is stored with an EXIF or TIFF orientation from 2 to 8; others change nothing.
void ApplyExifOrientation(TRasterBitmap& image, int orientation);

}  // namespace reelpost::image
