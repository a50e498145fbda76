#pragma once

#include <memory>

#include "platform/base/stream.h"

struct z_stream_s;

namespace reelpost::inline platform {

struct EZlibError : Exception {
    using Exception::Exception;
};

constexpr int kDefaultCompression = -1;

/// Deflates what is written into another stream. It only moves forward.
class DeflateStream : public TStream {
public:
    explicit DeflateStream(TStream& target, int level = kDefaultCompression);
    ~DeflateStream() override;

    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    /// Ends the compressed data. Without it the target is incomplete.
    void Finish();
    /// The compressed bytes given to the target so far.
    int64_t Written() const;

private:
    void Pump(int flush);

    TStream& target_;
    std::unique_ptr<z_stream_s> zlib_;
    Bytes block_;
};

/// Inflates from another stream, which it leaves just after the compressed data. It only moves forward.
/// Damaged data throws `EZlibError`; data that is cut short gives a short read with `Finished()` false.
class InflateStream : public TStream {
public:
    explicit InflateStream(TStream& source);
    ~InflateStream() override;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    bool Finished() const { return finished_; }

    /// Reads until the data ends or `limit` bytes are there, allocating only as bytes arrive.
    Bytes ReadUpTo(size_t limit);

private:
    TStream& source_;
    std::unique_ptr<z_stream_s> zlib_;
    Bytes block_;
    bool finished_ = false;
};

Bytes Deflate(ByteSpan bytes, int level = kDefaultCompression);

/// Throws `EZlibError` when the data is damaged, cut short or larger than `limit`.
Bytes Inflate(ByteSpan bytes, size_t limit);

}  // namespace reelpost::inline platform
