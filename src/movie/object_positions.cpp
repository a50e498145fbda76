#include "movie/object_positions.h"

#include <algorithm>

namespace reelpost::movie {

namespace {

/// Most objects asked for were added last, or stand just before those; a look at the end finds them.
constexpr size_t kNearEnd = 8;

}  // namespace

std::optional<size_t> TObjectPositions::Remembered(const swf::TBasedSWFObject& object) const {
    const auto found = positions_.find(&object);
    if (found == positions_.end() || found->second >= objects_.size() || objects_[found->second].get() != &object)
        return std::nullopt;
    return found->second;
}

void TObjectPositions::ReadFrom(size_t first) {
    if (first == 0) positions_.clear();
    for (size_t i = first; i < objects_.size(); ++i) positions_[objects_[i].get()] = i;
    read_ = objects_.size();
}

std::optional<size_t> TObjectPositions::Find(const swf::TBasedSWFObject& object) {
    const size_t count = objects_.size();
    for (size_t i = count; i > 0 && i + kNearEnd > count; --i)
        if (objects_[i - 1].get() == &object) return i - 1;
    if (const auto position = Remembered(object)) return position;
    ReadFrom(std::min(read_, count));
    if (const auto position = Remembered(object)) return position;
    // Either the list lacks the object, or it changed other than at its end; only a walk tells which.
    const auto found = std::ranges::find_if(objects_, [&](const auto& entry) { return entry.get() == &object; });
    if (found == objects_.end()) return std::nullopt;
    ReadFrom(0);
    return static_cast<size_t>(found - objects_.begin());
}

std::optional<size_t> TObjectPositions::FindAfter(const swf::TBasedSWFObject& object, size_t position) {
    // After a position near the end, a look at the few objects there answers without the index.
    if (objects_.size() - position <= kNearEnd) {
        for (size_t i = position + 1; i < objects_.size(); ++i)
            if (objects_[i].get() == &object) return i;
        return std::nullopt;
    }
    const auto found = Find(object);
    return found && *found > position ? found : std::nullopt;
}

void TObjectPositions::MoveBack(size_t from, size_t to) {
    std::rotate(objects_.begin() + to, objects_.begin() + from, objects_.begin() + from + 1);
    // Those that moved past what was read are found there when asked for.
    for (size_t i = to; i <= from && i < read_; ++i) positions_[objects_[i].get()] = i;
}

}  // namespace reelpost::movie
