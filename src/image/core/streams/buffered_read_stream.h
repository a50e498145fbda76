#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// Turns many small reads of another stream into few large ones. It leaves the source's position anywhere, and
/// does not notice changes to the source.
class TRasterBufferedReadStream : public TStream {
public:
    /// With `relative`, position 0 is where the source stands now.
    TRasterBufferedReadStream(TStream& source, bool relative, size_t buffer_size = 8192);

    size_t Read(void* buffer, size_t count) override;
    /// Always throws.
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return source_size_ - base_; }

    void SetBufferSize(size_t size);
    /// Reads the buffer anew from the present position.
    void Refill();

private:
    /// The buffered bytes from the present position on.
    ByteSpan Buffered() const;

    TStream& source_;
    // Positions count from the beginning of the source.
    int64_t source_size_;
    int64_t position_;
    int64_t base_;
    int64_t buffer_start_ = 0;
    size_t filled_ = 0;
    Bytes buffer_;
};

}  // namespace reelpost::image
