#include "image/core/image_list/area_allocator.h"

#include <algorithm>
#include <utility>

namespace reelpost::image {

AreaAllocator::Area AreaAllocator::Allocate(int64_t size) {
    const auto fitting = std::ranges::find_if(freed_, [&](const Area& area) { return area.size >= size; });
    if (fitting != freed_.end()) {
        const Area area{fitting->position, size};
        freed_.erase(fitting);
        return area;
    }

    if (growth_step_ < size) growth_step_ = last_size_ + size;
    last_size_ = size;
    if (end_of_areas_ + size > file_size_) {
        file_size_ += growth_step_;
        freed_.clear();
    }
    return {std::exchange(end_of_areas_, end_of_areas_ + size), size};
}

void AreaAllocator::Reset() {
    file_size_ = growth_step_;
    end_of_areas_ = 0;
    freed_.clear();
}

}  // namespace reelpost::image
