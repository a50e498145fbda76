#pragma once

#include <cstdint>
#include <vector>

namespace reelpost::image {

/// Decides where in a growing file each image goes. It only counts: the file is someone else's.
class AreaAllocator {
public:
    struct Area {
        int64_t position = 0;
        int64_t size = 0;
    };

    /// The size that the file must have.
    int64_t FileSize() const { return file_size_; }

    /// Takes the first freed area that is large enough, without keeping its rest, or else new space.
    Area Allocate(int64_t size);
    void Free(Area area) { freed_.push_back(area); }
    /// Starts again with nothing in use.
    void Reset();

private:
    static constexpr int64_t kFirstGrowthStep = 256 * 1024;

    int64_t growth_step_ = kFirstGrowthStep;
    int64_t file_size_ = kFirstGrowthStep;
    int64_t end_of_areas_ = 0;
    int64_t last_size_ = 0;
    std::vector<Area> freed_;
};

}  // namespace reelpost::image
