#pragma once

#include "platform/base/bytes.h"
#include "platform/base/stream.h"

#include <algorithm>

namespace reelpost::image::pcx {

/// Undoes the run-length coding, line by line. A run may go on into the next line. The coded bytes are read from
/// the stream a block at a time, so that an image is never held twice.
class LineDecoder {
public:
    /// Takes at most `length` bytes from the stream's position.
    LineDecoder(TStream& stream, int64_t length, bool run_length)
        : stream_(stream), unread_(std::max<int64_t>(length, 0)), run_length_(run_length) {}

    /// Answers false when the data ended first; the rest of the line is then 0.
    bool Decode(std::span<uint8_t> line);
    /// The bytes of data used so far.
    size_t Consumed() const { return block_start_ + at_; }

private:
    /// Answers false when no byte is left, in the block or the stream.
    bool Available();

    TStream& stream_;
    int64_t unread_;
    Bytes block_;
    size_t block_start_ = 0;
    size_t at_ = 0;
    bool run_length_;
    size_t pending_ = 0;
    uint8_t pending_value_ = 0;
};

/// Appends the coded `line`, with a zero byte after a line of odd length. Answers the bytes appended.
size_t EncodePCXLine(ByteSpan line, Bytes& out);

}  // namespace reelpost::image::pcx
