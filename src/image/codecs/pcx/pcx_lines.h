#pragma once

#include "platform/base/bytes.h"

namespace reelpost::image::pcx {

/// Undoes the run-length coding, line by line. A run may go on into the next line.
class LineDecoder {
public:
    LineDecoder(ByteSpan data, bool run_length) : data_(data), run_length_(run_length) {}

    /// Answers false when the data ended first; the rest of the line is then 0.
    bool Decode(std::span<uint8_t> line);
    /// The bytes of data used so far.
    size_t Consumed() const { return position_; }

private:
    ByteSpan data_;
    size_t position_ = 0;
    bool run_length_;
    size_t pending_ = 0;
    uint8_t pending_value_ = 0;
};

/// Appends the coded `line`, with a zero byte after a line of odd length. Answers the bytes appended.
size_t EncodePCXLine(ByteSpan line, Bytes& out);

}  // namespace reelpost::image::pcx
