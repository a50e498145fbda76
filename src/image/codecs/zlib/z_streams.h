#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "platform/base/stream.h"

struct z_stream_s;

namespace reelpost::image {

struct EZLibError : Exception {
    using Exception::Exception;
};
struct EZCompressionError : EZLibError {
    using EZLibError::EZLibError;
};
struct EZDecompressionError : EZLibError {
    using EZLibError::EZLibError;
};

/// These answer a zlib result, or throw for one that means failure.
int ZCompressCheck(int code);
int ZDecompressCheck(int code);

enum TZCompressionLevel : uint8_t { zcNone, zcFastest, zcDefault, zcMax };

/// A zlib stream over another stream, which others may move between calls.
class TCustomZStream : public TStream {
public:
    ~TCustomZStream() override;

    /// Fired for each block of 64 KB that is moved.
    std::function<void(TCustomZStream& sender)> OnProgress;

protected:
    explicit TCustomZStream(TStream& stream);

    virtual void DoProgress();
    void ReturnToPlace();
    void RememberPlace() { place_ = stream_.Position(); }

    TStream& stream_;
    std::unique_ptr<z_stream_s> zlib_;
    Bytes buffer_;

private:
    int64_t place_;
};

/// Deflates what is written into `target`; a short write there throws `EWriteError`. It cannot be read or moved.
class TZCompressionStream : public TCustomZStream {
public:
    TZCompressionStream(TStream& target, TZCompressionLevel level);
    /// Finishes the data if that was not done, but can then only warn of a failure.
    ~TZCompressionStream() override;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    /// Ends the compressed data.
    void Finish();

private:
    void WriteBlock();

    bool finished_ = false;
};

/// Inflates from `source`, which it leaves just after the compressed data. A source that ends early gives a short
/// read. It can move forward, to the end and back to the start; it cannot be written.
class TZDecompressionStream : public TCustomZStream {
public:
    explicit TZDecompressionStream(TStream& source);
    ~TZDecompressionStream() override;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    /// The end of the compressed data has been read.
    bool Finished() const { return finished_; }

private:
    void ReadBlock();
    void Rewind();
    /// Answers how many bytes there were.
    int64_t Discard(int64_t count);

    int64_t start_;
    bool finished_ = false;
};

/// Inflates a whole block. `estimate` is a first guess at the result's size. Throws `EZDecompressionError` for data
/// that is damaged, cut short or larger than `limit`.
Bytes ZDecompress(ByteSpan packed, size_t estimate = 0, size_t limit = std::numeric_limits<int32_t>::max());

}  // namespace reelpost::image
