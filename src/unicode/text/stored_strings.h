#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "unicode/text/basic_strings.h"

namespace reelpost::unicode {

/// What adding a string does to a sorted list that has it already.
enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

struct TWideStringItem {
    std::u16string text;
    void* object = nullptr;
};

/// Sorts by a comparison of two positions, which may look at `items` while they are being sorted.
void SortItems(std::vector<TWideStringItem>& items, const std::function<int(int, int)>& compare);

/// Gives an abstract wide list of either family its own storage, a sorted mode and change events.
template <typename Family>
class StoredStrings : public Family {
public:
    struct FindResult {
        bool found;
        /// The first equal string, or where the string belongs.
        int index;
    };

    int GetCount() const override { return static_cast<int>(items_.size()); }
    std::u16string Get(int index) const override { return Item(index).text; }
    void* GetObject(int index) const override { return Item(index).object; }
    int GetCapacity() const override { return capacity_; }

    void SetCapacity(int capacity) override {
        if (capacity < GetCount()) Family::Error("List capacity out of bounds (%d)", capacity);
        if (capacity < capacity_) items_.shrink_to_fit();
        items_.reserve(capacity);
        capacity_ = capacity;
    }

    void Put(int index, std::u16string_view text) override {
        CheckUnsorted();
        ChangeAt(index, [&] { items_.at(index).text = text; });
    }

    void PutObject(int index, void* object) override {
        ChangeAt(index, [&] { items_.at(index).object = object; });
    }

    int Add(std::u16string_view text) override { return AddItem(text, nullptr); }
    void Insert(int index, std::u16string_view text) override { InsertChecked(index, text, nullptr); }

    void Delete(int index) override {
        ChangeAt(index, [&] { items_.erase(items_.begin() + index); });
    }

    void Clear() override {
        if (items_.empty()) return;
        Change([&] {
            items_.clear();
            SetCapacity(0);
        });
    }

    void Exchange(int a, int b) override {
        Family::CheckIndex(a, GetCount());
        ChangeAt(b, [&] { std::swap(items_.at(a), items_.at(b)); });
    }

    void Move(int from, int to) override {
        // Refused only after the deletion, the move would cost the string.
        if (from != to) CheckUnsorted();
        Family::Move(from, to);
    }

    int IndexOf(std::u16string_view text) const override {
        if (!sorted_) return Family::IndexOf(text);
        const FindResult result = Find(text);
        return result.found ? result.index : -1;
    }

    /// A binary search, for a list whose strings are in order.
    virtual FindResult Find(std::u16string_view text) const {
        const auto at = std::partition_point(items_.begin(), items_.end(), [&](const TWideStringItem& item) {
            return this->CompareStrings(item.text, text) < 0;
        });
        return {at != items_.end() && this->CompareStrings(at->text, text) == 0, static_cast<int>(at - items_.begin())};
    }

    virtual void Sort() {
        if (!sorted_) SortBy(NaturalOrder());
    }

    /// A sorted list adds each string in its place, and refuses `Put` and `Insert`.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) {
        if (sorted) Sort();
        sorted_ = sorted;
    }

    TDuplicates Duplicates = dupIgnore;
    std::function<void(Family&)> OnChanging;
    std::function<void(Family&)> OnChange;

protected:
    /// Every change passes through these two, also while the events are muted.
    virtual void Changing() {
        if (OnChanging && !muted_) OnChanging(*this);
    }
    virtual void Changed() {
        if (OnChange && !muted_) OnChange(*this);
    }
    void MuteEvents(bool muted) { muted_ = muted; }

    virtual void InsertItem(int index, std::u16string_view text, void* object) {
        Change([&] {
            Family::CheckIndex(index, GetCount() + 1);
            if (GetCount() == capacity_)
                SetCapacity(capacity_ + (capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4));
            items_.insert(items_.begin() + index, {std::u16string(text), object});
        });
    }

    void InsertChecked(int index, std::u16string_view text, void* object) {
        CheckUnsorted();
        Family::CheckIndex(index, GetCount() + 1);
        InsertItem(index, text, object);
    }

    int AddItem(std::u16string_view text, void* object) {
        const FindResult place = sorted_ ? Find(text) : FindResult{false, GetCount()};
        if (place.found && Duplicates == dupError) Family::Error("String list does not allow duplicates");
        if (!place.found || Duplicates == dupAccept) InsertItem(place.index, text, object);
        return place.index;
    }

    std::function<int(int, int)> NaturalOrder() const {
        return [this](int a, int b) { return this->CompareStrings(items_[a].text, items_[b].text); };
    }

    void SortBy(const std::function<int(int, int)>& compare) {
        if (items_.size() > 1) Change([&] { SortItems(items_, compare); });
    }

    /// Keeps a sorted list in order when `CompareStrings` has changed its mind.
    void ComparisonChanged() {
        if (sorted_) SortBy(NaturalOrder());
    }

private:
    const TWideStringItem& Item(int index) const {
        Family::CheckIndex(index, GetCount());
        return items_[index];
    }

    void CheckUnsorted() const {
        if (sorted_) Family::Error("Operation not allowed on sorted list");
    }

    void Change(const auto& change) {
        Changing();
        const ScopeExit announce([this] { Changed(); });
        change();
    }

    void ChangeAt(int index, const auto& change) {
        Family::CheckIndex(index, GetCount());
        Change([&] {
            // `OnChanging` may have shortened the list.
            Family::CheckIndex(index, GetCount());
            change();
        });
    }

    std::vector<TWideStringItem> items_;
    int capacity_ = 0;
    bool sorted_ = false;
    bool muted_ = false;
};

}  // namespace reelpost::unicode
