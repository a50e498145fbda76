#pragma once

#include "platform/base/bytes.h"
#include "platform/base/exception.h"

namespace reelpost::inline platform {

/// Reads untrusted bytes. Every access past the end throws `EReadError` and leaves the position alone.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes, std::endian order = std::endian::little) : bytes_(bytes), order_(order) {}

    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return Remaining() == 0; }

    std::endian ByteOrder() const { return order_; }
    void SetByteOrder(std::endian order) { order_ = order; }

    /// Throws unless `count` items of `item_size` bytes remain. Call it before allocating for a stored count.
    /// Items of no size need no bytes, however many there are.
    void Require(uint64_t count, size_t item_size = 1) const {
        if (item_size != 0 && count > Remaining() / item_size) Fail();
    }

    void Seek(uint64_t position) {
        if (position > Size()) Fail();
        position_ = position;
    }

    void Skip(uint64_t count) { ReadBytes(count); }

    /// The result points into the reader's bytes.
    ByteSpan ReadBytes(uint64_t count) {
        Require(count);
        position_ += count;
        return bytes_.subspan(position_ - count, count);
    }

    ByteSpan ReadRest() { return ReadBytes(Remaining()); }
    std::string_view ReadText(uint64_t count) { return AsText(ReadBytes(count)); }

    /// A reader confined to the next `count` bytes, which this one skips.
    ByteReader ReadBlock(uint64_t count) { return ByteReader(ReadBytes(count), order_); }

    template <Scalar T>
    T Read() {
        return Load<T>(ReadBytes(sizeof(T)).data(), order_);
    }

    template <Scalar T>
    T Peek() const {
        return ByteReader(*this).Read<T>();
    }

private:
    [[noreturn]] static void Fail() { throw EReadError("Unexpected end of data"); }

    ByteSpan bytes_;
    size_t position_ = 0;
    std::endian order_;
};

}  // namespace reelpost::inline platform
