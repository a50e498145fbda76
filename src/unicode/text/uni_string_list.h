#pragma once

#include "unicode/text/stored_strings.h"
#include "unicode/text/uni_strings.h"

namespace reelpost::unicode {

extern template class StoredStrings<TUniStrings>;

/// The everyday wide list. A batch of changes fires no `OnChanging`, and one `OnChange` at its end.
class TUniStringList : public StoredStrings<TUniStrings> {
public:
    using SortCompare = std::function<int(TUniStringList& list, int a, int b)>;

    int Add(std::u16string_view text) override { return AddObject(text, nullptr); }
    int AddObject(std::u16string_view text, void* object) override { return AddItem(text, object); }
    void Insert(int index, std::u16string_view text) override { InsertObject(index, text, nullptr); }
    void InsertObject(int index, std::u16string_view text, void* object) override {
        InsertChecked(index, text, object);
    }

    int IndexOfName(std::u16string_view name) const override;
    int CompareStrings(std::u16string_view a, std::u16string_view b) const override;

    /// Neither does anything to a sorted list.
    void Sort() override;
    virtual void CustomSort(const SortCompare& compare);

    bool CaseSensitive() const { return case_sensitive_; }
    void SetCaseSensitive(bool case_sensitive);

protected:
    void SetUpdateState(bool updating) override;

private:
    bool case_sensitive_ = false;
};

}  // namespace reelpost::unicode
