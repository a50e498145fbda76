#pragma once

#include <vector>

#include <cstdint>

namespace reelpost::movie {

/// The builder objects of one kind in a movie, in the order they were added. The movie's object list owns them.
template <typename T>
class TFlashObjectList {
public:
    int Add(T& object) {
        items_.push_back(&object);
        return int(items_.size()) - 1;
    }
    /// The first object with the character id, or null.
    T* FindById(uint16_t id) const {
        for (T* item : items_)
            if (item->GetCharacterId() == id) return item;
        return nullptr;
    }
    uint16_t Count() const { return uint16_t(items_.size()); }
    T& GetItem(uint16_t index) const { return *items_.at(index); }
    T* Last() const { return items_.empty() ? nullptr : items_.back(); }
    void Clear() { items_.clear(); }

private:
    std::vector<T*> items_;
};

}  // namespace reelpost::movie
