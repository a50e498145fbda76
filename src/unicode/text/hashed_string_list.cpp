#include "unicode/text/hashed_string_list.h"

#include <bit>

#include "unicode/text/characters.h"

namespace reelpost::unicode {

void TUniStringHash::Add(std::u16string key, int value) {
    auto& bucket = buckets_[HashOf(key) % buckets_.size()];
    bucket.push_front({std::move(key), value});
}

int TUniStringHash::ValueOf(std::u16string_view key) const {
    for (const TUniHashItem& item : buckets_[HashOf(key) % buckets_.size()]) {
        if (item.key == key) return item.value;
    }
    return -1;
}

void TUniStringHash::Clear() {
    for (auto& bucket : buckets_) bucket.clear();
}

uint32_t TUniStringHash::HashOf(std::u16string_view key) const {
    uint32_t hash = 0;
    for (const char16_t unit : key) hash = std::rotl(hash, 2) ^ unit;
    return hash;
}

int TUniHashedStringList::IndexOf(std::u16string_view text) const { return Look(values_, std::nullopt, text); }

int TUniHashedStringList::IndexOfName(std::u16string_view name) const { return Look(names_, NameValueSeparator, name); }

void TUniHashedStringList::Changed() {
    // First, so that `OnChange` can already look up what has changed.
    values_.reset();
    names_.reset();
    TUniStringList::Changed();
}

int TUniHashedStringList::Look(std::optional<Index>& index, std::optional<char16_t> separator,
                               std::u16string_view text) const {
    if (!index || index->case_sensitive != CaseSensitive() || index->separator != separator) {
        // A long list gets more buckets; an odd count lets every bit of the hash choose among them.
        const size_t buckets = std::max<size_t>(TUniStringHash::kDefaultBuckets, GetCount() | 1);
        index = Index{std::make_unique<TUniStringHash>(buckets), CaseSensitive(), separator};
        for (int i = 0; i < GetCount(); ++i) {
            const std::u16string item = Get(i);
            const size_t end = separator ? item.find(*separator) : item.size();
            if (end != item.npos) index->hash->Add(KeyOf(item.substr(0, end)), i);
        }
    }
    return index->hash->ValueOf(KeyOf(text));
}

std::u16string TUniHashedStringList::KeyOf(std::u16string_view text) const {
    return CaseSensitive() ? std::u16string(text) : WideUpper(text);
}

}  // namespace reelpost::unicode
