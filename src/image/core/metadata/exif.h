#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// What the body of an EXIF APP1 segment starts with. A TIFF structure follows, whose offsets count from there.
constexpr std::string_view kExifHeader{"Exif\0\0", 6};

/// The header's last byte is not compared, because some cameras put something else there.
bool IsExifBlock(ByteSpan body);

/// How far ahead of the stream's position the first TIFF header lies, if within 128 KB; else -1. The headers of
/// TIFF-like camera formats count too. The position is restored.
int64_t FindTiffHeader(TStream& stream);

}  // namespace reelpost::image
