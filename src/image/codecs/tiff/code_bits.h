#pragma once

#include <algorithm>
#include <cstring>

#include "image/core/pixels/bits.h"
#include "platform/base/stream.h"

// Codes of any length, the most significant bit first. Both classes are cheap to copy, so that a loop can keep them in
// registers.

namespace reelpost::image {

inline void ReverseBitsOfBytes(std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes) ReverseByteBits(byte);
}

/// Bits beyond the data read as zeros.
class CodeReader {
public:
    explicit CodeReader(ByteSpan data) : data_(data) {}

    /// From 1 to 32 bits.
    uint32_t Peek(int count) const {
        const size_t byte = position_ / 8;
        const uint64_t bits =
            byte + 8 <= data_.size() ? Load<uint64_t>(&data_[byte], std::endian::big) : Tail(data_, byte);
        return bits << position_ % 8 >> (64 - count);
    }
    uint32_t Read(int count) {
        const uint32_t bits = Peek(count);
        Skip(count);
        return bits;
    }
    void Skip(int count) { position_ += count; }
    void SkipToByte() { position_ = (position_ + 7) / 8 * 8; }
    size_t Position() const { return position_; }
    int64_t Remaining() const { return int64_t(data_.size() * 8) - int64_t(position_); }

private:
    static uint64_t Tail(ByteSpan data, size_t byte) {
        uint64_t bits = 0;
        for (size_t i = byte; i < byte + 8; ++i) bits = bits << 8 | (i < data.size() ? data[i] : 0);
        return bits;
    }

    ByteSpan data_;
    size_t position_ = 0;
};

/// Fills a buffer that its owner keeps large enough, with `kSlack` bytes to spare.
class CodeWriter {
public:
    static constexpr size_t kSlack = 16;

    /// Goes on at the start of `buffer`, with the bits that did not yet make a byte.
    void Restart(uint8_t* buffer) { start_ = next_ = buffer; }

    /// From 1 to 32 bits.
    void Put(uint32_t code, int length) {
        bits_ = bits_ << length | code;
        pending_ += length;
        Store<uint64_t>(next_, bits_ << (64 - pending_), std::endian::big);
        next_ += pending_ / 8;
        pending_ %= 8;
    }
    void PadToByte() {
        if (pending_ != 0) Put(0, 8 - pending_);
    }
    std::span<uint8_t> WholeBytes() const { return {start_, next_}; }

private:
    uint8_t* start_ = nullptr;
    uint8_t* next_ = nullptr;
    uint64_t bits_ = 0;
    unsigned pending_ = 0;
};

}  // namespace reelpost::image
