#pragma once

#include <functional>

#include "platform/base/stream.h"

namespace reelpost::picture {

using TWarningSink = std::function<void(const std::string& message)>;

/// Where a frame's pixels are read from or written to, row by row from the top.
struct TGIFPixels {
    uint8_t* data;
    int width;
    int height;
    bool interlaced;
};

/// Reads a frame's image data: the minimum code size, then LZW codes in sub-blocks, up to and including the
/// empty block that ends them. Pixels that the data does not reach keep what they held.
void DecodeImageData(TStream& stream, const TGIFPixels& pixels, const TWarningSink& warn);

/// The bytes that the sub-blocks of the image data at the stream's position hold, as far as the stream has them. The
/// stream is left where it was.
int64_t ImageDataSize(TStream& stream);
/// The most pixels that `bytes` of image data can code, whatever their minimum code size.
int64_t MostPixelsOfImageData(int64_t bytes);

/// Writes a frame's image data. `colors` bounds the pixel values; `bits_per_pixel` sets the minimum code size.
void EncodeLZW(TStream& stream, const TGIFPixels& pixels, int bits_per_pixel, int colors);
/// The same with runs of equal pixels only, which any LZW decoder understands.
void EncodeRLE(TStream& stream, const TGIFPixels& pixels, int bits_per_pixel, int colors);

/// The row that the `index`th decoded row of an interlaced frame of `height` rows lands on.
int InterlacedRow(int index, int height);

}  // namespace reelpost::picture
