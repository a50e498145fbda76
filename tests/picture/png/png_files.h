#pragma once

#include <gmock/gmock.h>

#include "picture/png_picture.h"
#include "platform/base/memory_stream.h"

namespace reelpost::picture {

/// Four bytes a pixel: red, green, blue, alpha.
using Rgba = Bytes;

Bytes Joined(std::initializer_list<ByteSpan> parts);
/// A chunk with its length and its CRC, as zlib computes it.
Bytes Chunk(std::string_view type, ByteSpan body);
Bytes Header(uint32_t width, uint32_t height, int depth, int color_type, int interlace = 0);
/// The signature, then the chunks.
Bytes PngFile(std::initializer_list<ByteSpan> chunks);
Bytes Deflate(ByteSpan data, int level = 9);

/// What ImageMagick reads: red, green, blue and alpha of 16 bits, the high byte first, whatever gamma the file states;
/// nothing when it refuses the file.
Bytes JudgedSamples(ByteSpan file);
/// The same at the high byte of each sample.
Rgba JudgedPixels(ByteSpan file);
/// What pngcheck says of a file; its status is not checked.
std::string PngcheckSays(ByteSpan file);

/// The colour of each pixel as the picture reports it, with the alpha that drawing gives it.
Rgba PixelsOf(const TPNGPicture& picture);
/// Loads, and fails the test with the message when it cannot.
void LoadPicture(TPNGPicture& picture, ByteSpan file);
Bytes Saved(const TPNGPicture& picture);

/// The gamma table of the file's gAMA chunk, made as the PNG standard describes it; the identity without one.
std::array<uint8_t, 256> GammaOf(ByteSpan file);
/// The largest difference of two pictures of the same size; the colour of pixels transparent in both is ignored.
int LargestDifference(const Rgba& a, const Rgba& b);

}  // namespace reelpost::picture
