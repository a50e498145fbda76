#pragma once

#include <cstddef>
#include <vector>

namespace reelpost::image {

/// A row as the columns at which its colour changes. It starts white, so the even changes are those to black.
class FaxLine {
public:
    explicit FaxLine(int width) : width_(width) { Close(); }

    void Clear() { changes_.clear(); }
    bool EndsBlack() const { return changes_.size() % 2 != 0; }

    /// Columns come in order. Some encoders write empty runs and code the next row against them, so two changes at one
    /// column only cancel out when the line has too many.
    void Add(int x) {
        if (changes_.size() > 2 * size_t(width_) && changes_.back() == x) return changes_.pop_back();
        changes_.push_back(x);
    }

    /// Adds changes at the row's end, so that looking ahead needs no checks.
    void Close() {
        changes_.insert(changes_.end(), 3, width_);
        cursor_ = 0;
    }

    const int* Changes() const { return changes_.data(); }

    /// In a closed line, the first change right of `x` that ends a run of the colour. `x` is below the width, and
    /// not below that of the last call.
    const int* EndOfRunAfter(int x, bool black) {
        size_t at = cursor_;
        while (changes_[at] <= x) ++at;
        cursor_ = at;
        return &changes_[at + ((at ^ black) & 1)];
    }

private:
    int width_;
    std::vector<int> changes_;
    size_t cursor_ = 0;
};

}  // namespace reelpost::image
