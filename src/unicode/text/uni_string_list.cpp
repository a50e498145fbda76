#include "unicode/text/uni_string_list.h"

#include "platform/base/text.h"

namespace reelpost::unicode {

template class StoredStrings<TUniStrings>;

int TUniStringList::IndexOfName(std::u16string_view name) const {
    if (!Sorted()) return TUniStrings::IndexOfName(name);
    const std::u16string prefix = std::u16string(name) + NameValueSeparator;
    const int index = Find(prefix).index;
    return index < GetCount() && CompareStrings(Get(index).substr(0, prefix.size()), prefix) == 0 ? index : -1;
}

int TUniStringList::CompareStrings(std::u16string_view a, std::u16string_view b) const {
    return Collate(a, b, case_sensitive_ ? LetterCase::kRespect : LetterCase::kIgnore);
}

void TUniStringList::Sort() {
    CustomSort([order = NaturalOrder()](TUniStringList&, int a, int b) { return order(a, b); });
}

void TUniStringList::CustomSort(const SortCompare& compare) {
    if (!Sorted()) SortBy([&](int a, int b) { return compare(*this, a, b); });
}

void TUniStringList::SetCaseSensitive(bool case_sensitive) {
    if (case_sensitive == case_sensitive_) return;
    case_sensitive_ = case_sensitive;
    ComparisonChanged();
}

void TUniStringList::SetUpdateState(bool updating) {
    MuteEvents(updating);
    updating ? Changing() : Changed();
}

}  // namespace reelpost::unicode
