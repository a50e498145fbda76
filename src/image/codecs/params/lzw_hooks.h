#pragma once

#include <memory>

#include "platform/base/stream.h"

// A program may put LZW coders of its own in place of the built-in ones.

namespace reelpost::image {

/// Reads a GIF image's code size and sub-blocks into `indexes`, one byte a pixel and the top row first.
/// It signals failure by leaving the stream where it was.
using TGIFLZWDecompressor = void (*)(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes);
/// Writes the code size, the sub-blocks and their terminator.
using TGIFLZWCompressor = void (*)(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                                   int bits_per_pixel);

/// Unpacks one TIFF strip, row by row.
class TStripDecoder {
public:
    virtual ~TStripDecoder() = default;
    /// False when the data is damaged or ends before `row` is full.
    virtual bool ReadRow(std::span<uint8_t> row) = 0;
};

/// Packs one TIFF strip, row by row.
class TStripEncoder {
public:
    virtual ~TStripEncoder() = default;
    virtual void WriteRow(ByteSpan row) = 0;
    virtual void Finish() = 0;
};

using TTIFFLZWDecompressor = std::unique_ptr<TStripDecoder> (*)(ByteSpan strip);
using TTIFFLZWCompressor = std::unique_ptr<TStripEncoder> (*)(TStream& stream);

// What each new parameter record starts with.
extern TGIFLZWDecompressor DefaultGIFLZWDecompressor;
extern TGIFLZWCompressor DefaultGIFLZWCompressor;
extern TTIFFLZWDecompressor DefaultTIFFLZWDecompressor;
extern TTIFFLZWCompressor DefaultTIFFLZWCompressor;

}  // namespace reelpost::image
