#pragma once

#include <vector>

#include "movie/flash_object.h"

namespace reelpost::movie {

/// The movie's objects of one kind, in the order they were added. The movie's object list owns them.
template <typename T>
class TFlashObjectList {
public:
    /// Answers the position.
    int Add(T& object) {
        items_.push_back(&object);
        return static_cast<int>(items_.size()) - 1;
    }
    /// The first with that character id, if any.
    T* FindById(uint16_t id) const {
        const auto found = std::ranges::find_if(items_, [&](const T* item) { return item->GetCharacterId() == id; });
        return found == items_.end() ? nullptr : *found;
    }
    uint16_t Count() const { return static_cast<uint16_t>(items_.size()); }
    T& GetItem(uint16_t index) const { return *items_.at(index); }
    T* Last() const { return items_.empty() ? nullptr : items_.back(); }
    void Clear() { items_.clear(); }

private:
    std::vector<T*> items_;
};

}  // namespace reelpost::movie
