#pragma once

#include <cstring>
#include <utility>

#include "platform/base/stream.h"

namespace reelpost::inline platform {

/// What streams in memory share: reading and seeking over `Data()`.
class TCustomMemoryStream : public TStream {
public:
    virtual ByteSpan Data() const = 0;
    /// `Position`, without the cost of a virtual call.
    int64_t Offset() const { return position_; }

    size_t Read(void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return Data().size(); }

protected:
    size_t position_ = 0;
};

/// Owns its bytes and grows as it is written; a gap left by seeking reads as zeros.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(Bytes bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}

    ByteSpan Data() const override { return ByteSpan(bytes_).first(size_); }
    uint8_t* Memory() { return bytes_.data(); }

    size_t Write(const void* buffer, size_t count) override;
    void SetSize(int64_t size) override;
    void Clear() { SetSize(0); }
    /// Makes room for `size` bytes in all, without changing the content.
    void Reserve(size_t size) {
        if (size > bytes_.size()) bytes_.resize(size);
    }

    /// `Write` for one byte, without the cost of a virtual call.
    void WriteByte(uint8_t byte) {
        if (position_ != size_ || size_ == bytes_.size()) return WriteBuffer(&byte, 1);
        bytes_[size_++] = byte;
        position_ = size_;
    }
    /// `Write`, without the cost of a virtual call.
    void Append(const void* buffer, size_t count) {
        if (count == 0) return;
        if (position_ != size_ || bytes_.size() - size_ < count) return WriteBuffer(buffer, count);
        std::memcpy(bytes_.data() + size_, buffer, count);
        position_ = size_ += count;
    }
    /// Writes the first `count` bytes, up to 8, of `word` as it lies in memory. The eight bytes are stored at once
    /// where there is room, which is why the bytes beyond the content are owned and kept.
    void AppendPrefix(uint64_t word, size_t count) {
        if (position_ != size_ || bytes_.size() - size_ < sizeof word) return WriteBuffer(&word, count);
        std::memcpy(bytes_.data() + size_, &word, sizeof word);
        position_ = size_ += count;
    }

    /// Hands the bytes over and leaves the stream empty.
    Bytes Take();

private:
    /// Room beyond `size_`, kept so that a write seldom grows the vector; it holds no content.
    Bytes bytes_;
    size_t size_ = 0;
};

/// Reads bytes that someone else keeps alive. Writes are short by their whole length.
class ViewStream : public TCustomMemoryStream {
public:
    explicit ViewStream(ByteSpan bytes) : bytes_(bytes) {}

    ByteSpan Data() const override { return bytes_; }
    size_t Write(const void*, size_t) override { return 0; }
    uint8_t ReadByte() { return position_ < bytes_.size() ? bytes_[position_++] : ReadValue<uint8_t>(); }

private:
    ByteSpan bytes_;
};

}  // namespace reelpost::inline platform
