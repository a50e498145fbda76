#pragma once

#include "platform/base/collator.h"
#include "platform/base/file_stream.h"
#include "unicode/text/languages.h"
#include "unicode/text/stored_strings.h"

namespace reelpost::unicode {

namespace sorted_strings {

/// The family of wide lists that compare by a language of their own. It differs from `uni_strings` on purpose:
/// U+2028 ends no line, a file without a mark is UTF-16, and assigning an 8-bit list appends.
class TWideStrings : public BasicStrings<char16_t> {
public:
    std::u16string GetWide(int index) const { return Get(index); }

    /// At first the user's language.
    virtual LanguageId GetLocaleId() const { return locale_; }
    virtual void SetLocaleId(LanguageId locale);
    int CompareStrings(std::u16string_view a, std::u16string_view b) const override { return collator_.Compare(a, b); }

    void Assign(const TPersistent& source) override;

    virtual void LoadFromFile(const Path& file_name);
    virtual void SaveToFile(const Path& file_name) const;
    /// Reads UTF-16 in either order; writes it little-endian, with a mark.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;

    /// The form entry "WideStrings": the text, as four hexadecimal digits a unit.
    void DefineProperties(TFiler& filer) override;

private:
    LanguageId locale_ = UserLanguage();
    Collator collator_{LocaleName(locale_), LetterCase::kIgnore};
};

}  // namespace sorted_strings

extern template class StoredStrings<sorted_strings::TWideStrings>;

/// A batch of changes fires one `OnChanging` at its start and one `OnChange` at its end.
class TWideStringList : public StoredStrings<sorted_strings::TWideStrings> {
public:
    void SetLocaleId(LanguageId locale) override;

protected:
    void SetUpdateState(bool updating) override;
};

}  // namespace reelpost::unicode
