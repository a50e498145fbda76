#pragma once

#include "image/core/streams/buffered_read_stream.h"
#include "image/core/streams/safe_write.h"

namespace reelpost::image {

/// Buffers a reader's small reads, and in the end leaves the source where the reader stopped.
class ReadAhead : public TRasterBufferedReadStream {
public:
    explicit ReadAhead(TStream& source)
        : TRasterBufferedReadStream(source, /*relative=*/false, 16 * 1024), origin_(source) {}
    ReadAhead(const ReadAhead&) = delete;
    ~ReadAhead() override { origin_.SetPosition(std::min(Position(), Size())); }

private:
    TStream& origin_;
};

/// Turns a short write into the abort flag, so that whoever writes through it need not check.
class AbortOnShortWrite : public TStream {
public:
    AbortOnShortWrite(TStream& target, std::atomic<bool>& aborting) : target_(target), aborting_(aborting) {}

    size_t Read(void* buffer, size_t count) override { return target_.Read(buffer, count); }
    size_t Write(const void* buffer, size_t count) override {
        SafeStreamWrite(target_, aborting_, {static_cast<const uint8_t*>(buffer), count});
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return target_.Seek(offset, origin); }

private:
    TStream& target_;
    std::atomic<bool>& aborting_;
};

}  // namespace reelpost::image
