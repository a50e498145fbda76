#include "unicode/text/stored_strings.h"

#include <bit>
#include <numeric>

namespace reelpost::unicode {

namespace {

using Items = std::vector<TWideStringItem>;
using Compare = std::function<int(int, int)>;

void MergeSort(Items& items, int low, int high, const Compare& compare) {
    std::vector<int> order(high - low + 1);
    std::iota(order.begin(), order.end(), low);
    std::ranges::stable_sort(order, [&](int a, int b) { return compare(a, b) < 0; });
    Items sorted;
    sorted.reserve(order.size());
    for (const int index : order) sorted.push_back(std::move(items[index]));
    std::ranges::move(sorted, items.begin() + low);
}

/// Callers see the order in which this leaves equal items, so the partitioning is part of the contract. An input
/// that keeps defeating the middle pivot uses up `splits_left` and is merged instead.
void QuickSort(Items& items, int low, int high, const Compare& compare, int splits_left) {
    while (low < high) {
        if (splits_left-- == 0) return MergeSort(items, low, high, compare);
        int i = low, j = high, pivot = std::midpoint(low, high);
        while (i <= j) {
            while (i < high && compare(i, pivot) < 0) ++i;
            while (j > low && compare(j, pivot) > 0) --j;
            if (i > j) break;
            std::swap(items[i], items[j]);
            pivot = pivot == i ? j : pivot == j ? i : pivot;
            ++i;
            --j;
        }
        QuickSort(items, low, j, compare, splits_left);
        low = i;
    }
}

}  // namespace

void SortItems(Items& items, const Compare& compare) {
    QuickSort(items, 0, static_cast<int>(items.size()) - 1, compare, 16 + 2 * std::bit_width(items.size()));
}

}  // namespace reelpost::unicode
