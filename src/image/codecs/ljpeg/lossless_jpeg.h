#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/stream.h"

// Lossless JPEG (Huffman-coded prediction differences, frame type SOF3), which the JPEG library does not decode.

namespace reelpost::image {

/// Decodes the frame in the next `size` bytes of the stream into `target`, prepared by the caller as `ra16g` for
/// samples of more than 8 bits, `ra8g` for 8-bit grey, or `ra24RGB` for three 8-bit components, which come out in
/// the order red, green, blue. Answers false for data that is too short, damaged headers, a frame that is not
/// lossless, or a frame whose shape the target does not take.
bool DecodeLosslessJPEG(TStream& stream, TRasterBitmap& target, int64_t size);

}  // namespace reelpost::image
