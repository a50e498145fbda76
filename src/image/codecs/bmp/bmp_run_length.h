#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// Unpacks RLE4 or RLE8 data row by row, in the file's order.
class BMPRunLengthDecoder {
public:
    /// Reads at most `length` bytes. `bits` is 4 or 8.
    BMPRunLengthDecoder(TStream& stream, int64_t length, int bits) : stream_(stream), remaining_(length), bits_(bits) {}

    /// One index a byte. Pixels that the data skips are 0, and those beyond the row are dropped. False when the data
    /// ends too early.
    bool ReadRow(std::span<uint8_t> indexes);
    /// After the last row, takes the code that ends the bitmap if that is still to come.
    void Finish();
    /// Whether the code that ends the bitmap came, after which every row is complete and empty.
    bool Ended() const { return ended_; }

private:
    bool Read(uint8_t* bytes, int64_t count);
    /// With a `step` of 0, `count` pixels repeat the first byte.
    void Put(std::span<uint8_t> indexes, const uint8_t* bytes, int count, int step);

    TStream& stream_;
    int64_t remaining_;
    int bits_;
    size_t x_ = 0;
    int rows_to_skip_ = 0;
    bool ended_ = false;
};

/// These append the codes for a row of indexes, one a byte, and the code that ends a row.
void EncodeBMPRLE8Row(ByteSpan indexes, Bytes& out);
void EncodeBMPRLE4Row(ByteSpan indexes, Bytes& out);
void EncodeBMPEndOfBitmap(Bytes& out);

/// Appends indexes in pairs, the first in the high half of a byte.
void AppendNibbles(ByteSpan indexes, Bytes& out);
constexpr uint8_t NibbleOf(uint8_t pair, size_t position) { return position % 2 == 0 ? pair >> 4 : pair & 0x0F; }

}  // namespace reelpost::image
