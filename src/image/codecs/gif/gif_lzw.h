#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

enum class GIFDataState { kComplete, kCutShort, kDamaged };

/// Reads an image's code size and sub-blocks into `indexes`, one byte a pixel and the top row first. Damaged data
/// leaves the stream where it was; the pixels that data cut short does not reach get no particular values.
GIFDataState ReadGIFImageData(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes);

/// Writes an image's code size, sub-blocks and terminator. A short write throws `EWriteError`.
class GIFImageDataWriter {
public:
    GIFImageDataWriter(TStream& stream, int bits_per_pixel);

    /// In the order in which they are stored. Only the low `bits_per_pixel` bits count, and at least two.
    void Write(ByteSpan indexes);
    void Finish();

private:
    static constexpr int kSlotBits = 14;

    void StartTable();
    void PutCode(uint32_t code);
    void Flush(size_t count);

    TStream& stream_;
    const int code_size_;
    const uint32_t clear_code_;
    uint32_t next_code_ = 0;
    int width_ = 0;
    /// The code of the string that is matched so far; negative before the first pixel.
    int prefix_ = -1;
    /// A hash table whose entries hold a prefix, a pixel and their code. 0 is a free slot.
    std::vector<uint32_t> slots_;

    uint64_t bits_ = 0;
    int bit_count_ = 0;
    Bytes packed_;
    size_t packed_size_ = 0;
};

// The same two, in the shape of the parameter record's hooks. Data that is cut short is no failure here.
void GIFLZWDecompress(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes);
void GIFLZWCompress(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                    int bits_per_pixel);

}  // namespace reelpost::image
