#pragma once

#include <forward_list>
#include <optional>

#include "unicode/text/uni_string_list.h"

namespace reelpost::unicode {

/// Numbers by exact keys. Of equal keys, the one added last is found.
class TUniStringHash {
public:
    static constexpr size_t kDefaultBuckets = 256;

    explicit TUniStringHash(size_t bucket_count = kDefaultBuckets) : buckets_(std::max<size_t>(bucket_count, 1)) {}
    virtual ~TUniStringHash() = default;

    void Add(std::u16string key, int value);
    /// -1 for an unknown key.
    int ValueOf(std::u16string_view key) const;
    void Clear();
    virtual uint32_t HashOf(std::u16string_view key) const;

private:
    struct TUniHashItem {
        std::u16string key;
        int value;
    };

    std::vector<std::forward_list<TUniHashItem>> buckets_;
};

/// Finds strings and names by hashing. Of equal ones it finds the last, where other lists find the first.
class TUniHashedStringList : public TUniStringList {
public:
    int IndexOf(std::u16string_view text) const override;
    int IndexOfName(std::u16string_view name) const override;

protected:
    void Changed() override;

private:
    /// A hash, with the settings that its keys were made under.
    struct Index {
        std::unique_ptr<TUniStringHash> hash;
        bool case_sensitive;
        std::optional<char16_t> separator;
    };

    /// With a separator, looks among the names before it; without, among whole strings.
    int Look(std::optional<Index>& index, std::optional<char16_t> separator, std::u16string_view text) const;
    std::u16string KeyOf(std::u16string_view text) const;

    mutable std::optional<Index> values_;
    mutable std::optional<Index> names_;
};

}  // namespace reelpost::unicode
