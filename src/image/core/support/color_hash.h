#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace reelpost::image {

struct THash1Item {
    uint32_t Value = 0;
    THash1Item* Next = nullptr;
    /// The caller's own.
    void* Data = nullptr;
};

/// A set of colours with a fixed number of buckets, for counting those of an image.
class THash1 {
public:
    explicit THash1(int hash_bits) : buckets_(size_t{1} << hash_bits) {}
    THash1(const THash1&) = delete;

    /// The number of buckets.
    int Size() const { return buckets_.size(); }
    /// The number of different values.
    int Count() const { return items_.size(); }
    int Bucket(uint32_t value) const { return value & (buckets_.size() - 1); }

    /// The value's new item, which lives as long as the set; null when the value was there already.
    THash1Item* Insert(uint32_t value) {
        THash1Item** link = &buckets_[Bucket(value)];
        for (; *link; link = &(*link)->Next) {
            if ((*link)->Value == value) return nullptr;
        }
        items_.push_back({value});
        return *link = &items_.back();
    }

    /// True when the value is new.
    bool Add(uint32_t value) { return Insert(value) != nullptr; }

private:
    std::vector<THash1Item*> buckets_;
    std::deque<THash1Item> items_;
};

}  // namespace reelpost::image
