#pragma once

#include <algorithm>

#include "platform/base/bytes.h"
#include "platform/base/stream.h"

namespace reelpost::movie {

/// Reads a stream at increasing positions through a window of its own, so that a small read costs no system call.
class WindowReader {
public:
    explicit WindowReader(TStream& stream) : stream_(stream), size_(stream.Size()) {}

    int64_t Size() const { return size_; }
    /// Copies up to `count` bytes at `position`; answers how many there were.
    size_t Read(int64_t position, uint8_t* out, size_t count) {
        if (position < start_ || position + int64_t(count) > start_ + int64_t(window_.size())) Fill(position);
        const size_t available = size_t(std::max<int64_t>(0, start_ + int64_t(window_.size()) - position));
        const size_t n = std::min(count, available);
        std::copy_n(window_.begin() + (position - start_), n, out);
        return n;
    }

private:
    void Fill(int64_t position) {
        constexpr int64_t kWindow = 1 << 16;
        start_ = position;
        window_.resize(size_t(std::clamp<int64_t>(size_ - position, 0, kWindow)));
        stream_.SetPosition(position);
        stream_.ReadBuffer(window_.data(), window_.size());
    }

    TStream& stream_;
    int64_t size_;
    int64_t start_ = 0;
    Bytes window_;
};

}  // namespace reelpost::movie
