#pragma once

#include <array>
#include <string_view>

#include "unicode/regex/dialect.h"

namespace reelpost::unicode::regex {

/// Finds the next character of a set. A pattern that starts with a class or with alternatives would otherwise test
/// each character of the input against the set on its own, which costs more than most failed attempts; with vector
/// instructions, sixteen characters are tested at once, through two tables of 16 entries indexed by their halves.
class FirstCharScan {
public:
    explicit FirstCharScan(const CharSet& set);

    /// The offset of the first character of `text` from `from` on that is in the set, or `npos`.
    size_t Find(std::string_view text, size_t from) const;

private:
    size_t FindOneByOne(std::string_view text, size_t from) const;

    std::array<bool, 256> members_{};
    /// For each low half of a character, one bit for each high half from 0 to 7, and from 8 to 15, that makes a
    /// member with it.
    alignas(16) std::array<uint8_t, 16> low_halves_{};
    alignas(16) std::array<uint8_t, 16> high_low_halves_{};
};

}  // namespace reelpost::unicode::regex
