#pragma once

#include <algorithm>

#include "platform/base/stream.h"

namespace reelpost::image {

/// Stores nothing and only counts: saving into it tells how large the file would be. Its size is the furthest
/// position reached.
class TNulStream final : public TStream {
public:
    /// Leaves the buffer as it is.
    size_t Read(void*, size_t count) override { return Advance(count); }
    size_t Write(const void*, size_t count) override { return Advance(count); }

    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        position_ = SeekTarget(offset, origin, position_, high_water_);
        if (origin != soEnd) high_water_ = std::max(high_water_, position_);
        return position_;
    }

    int64_t Size() override { return high_water_; }

private:
    size_t Advance(size_t count) {
        Seek(count, soCurrent);
        return count;
    }

    int64_t position_ = 0;
    int64_t high_water_ = 0;
};

}  // namespace reelpost::image
