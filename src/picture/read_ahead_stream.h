#pragma once

#include "platform/base/stream.h"

namespace reelpost::picture {

/// Reads another stream in large pieces for a loader that reads a few bytes at a time, and leaves that stream where
/// the loader stopped. It does not write, and does not notice changes to the other stream.
class TReadAheadStream final : public TStream {
public:
    explicit TReadAheadStream(TStream& source);
    TReadAheadStream(const TReadAheadStream&) = delete;
    ~TReadAheadStream() override;

    size_t Read(void* buffer, size_t count) override;
    /// Always throws.
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }

private:
    TStream& source_;
    int64_t size_;
    int64_t position_;
    /// Where in the other stream the buffer begins.
    int64_t buffer_start_ = 0;
    Bytes buffer_;
};

}  // namespace reelpost::picture
