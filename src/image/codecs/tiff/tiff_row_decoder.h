#pragma once

#include "image/codecs/tiff/tiff_page.h"

namespace reelpost::image {

/// Whether `TIFFRowDecoder` knows the page's compression and predictor.
bool CanDecodeTIFFRows(const TTIFFVars& page);

/// Whether decoders of the file's blocks may read on several threads at once: the file is read at each block's place,
/// leaving the stream's position alone. Else the stream is shared, and its reads must take turns.
bool ReadsTIFFBlocksConcurrently(const TIFFFile& file);

/// The stored bytes of a strip or tile, as far as the file has them. One that states no size goes on to the file's end.
uint64_t TIFFBlockSize(const TTIFFVars& page, size_t block);
/// The bytes from a block's offset on that its decoder reads, for a block of `size` pixels.
uint64_t TIFFBlockReach(const TTIFFVars& page, size_t block, TSize size);

/// Arithmetic coding makes JPEG blocks of one colour nearly free.
constexpr uint64_t kMostTIFFJpegPixelsPerBit = 1400;

/// The bytes of one row of a block `width` pixels wide, as stored without compression.
size_t TIFFRowBytes(const TTIFFVars& page, int width);
/// The most bytes of such rows that `stored` bytes of the page's compression can unpack to.
uint64_t MostTIFFRowBytes(const TTIFFVars& page, uint64_t stored, int width);

/// Turns one strip or tile into rows of samples: a byte for each of 2 to 8 bits, a word in the machine's order for
/// each of 16. Rows of one bit stay packed, and fax codings deliver them with 1 for white.
class TIFFRowDecoder {
public:
    /// `packed` holds the block's stored bytes while the decoder lives. Handing the same buffer to the decoder of the
    /// next block spares allocating and clearing it again.
    TIFFRowDecoder(const TTIFFVars& page, size_t block, TSize size, TTIFFLZWDecompressor lzw, Bytes& packed);

    /// The caller may change the row. Throws for data that is damaged or ends early.
    std::span<uint8_t> DecodeTIFFRow();

    /// For a block read whole as the decoder opens, the place in the stream just past the bytes read; 0 when none were.
    uint64_t ReadEnd() const { return read_end_; }

private:
    std::unique_ptr<TStripDecoder> OpenDecoder(size_t block, TSize size, TTIFFLZWDecompressor lzw, Bytes& packed);
    void ExpandSamples();

    const TTIFFVars& page_;
    /// Of one pixel, and of the row.
    size_t stride_, samples_;
    Bytes row_, expanded_;
    uint64_t read_end_ = 0;
    std::unique_ptr<TStripDecoder> decoder_;
};

}  // namespace reelpost::image
