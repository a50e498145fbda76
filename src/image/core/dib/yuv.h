#pragma once

#include <optional>

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// By BT.601, with luma from 16 to 235.
TRGB YUVToRGB(int y, int u, int v);

/// An `ra24RGB` image of a video frame whose rows are not padded; nothing when `fourcc`, read as a little-endian
/// number, names no known layout. `top_down` is the direction for most layouts; "Y41P" and "cyuv" take the other.
/// Throws `EReadError` when `frame` is too short.
std::optional<TRasterBitmap> DecodeYUV(uint32_t fourcc, ByteSpan frame, TSize size, bool top_down);

}  // namespace reelpost::image
