#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace reelpost::image {

/// A list that remembers whether items were added or removed since it was cleared.
template <typename Item>
class TRasterList {
public:
    int Count() const { return items_.size(); }
    /// Not checked. The address holds until the count changes.
    Item* ItemPtr(int index) { return items_.data() + index; }
    const Item* ItemPtr(int index) const { return items_.data() + index; }

    void SetCount(int count) {
        items_.resize(count);
        Modified = true;
    }

    /// Answers the new item's index.
    int Add(const Item& item) {
        items_.push_back(item);
        Modified = true;
        return Count() - 1;
    }

    /// Ignores an index outside the list.
    void Delete(int index) {
        if (index < 0 || index >= Count()) return;
        items_.erase(items_.begin() + index);
        Modified = true;
    }

    void Clear() { *this = {}; }

    bool Modified = false;

private:
    std::vector<Item> items_;
};

/// The values that a setting allows, with four more numbers that describe them.
template <typename Number>
struct TRasterNumberList : TRasterList<Number> {
    void Clear() { *this = {}; }

    std::array<Number, 4> Extras{};
};

using TRasterDoubleList = TRasterNumberList<double>;
using TRasterIntegerList = TRasterNumberList<int32_t>;

/// Records of one size, given by their type.
template <typename Record>
struct TRasterRecordList : TRasterList<Record> {
    /// Appends a copy, and answers its index.
    int AddItem(const Record& item) { return this->Add(item); }
};

}  // namespace reelpost::image
