#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/flag_set.h"

namespace reelpost::unicode::regex {

using CharSet = std::bitset<256>;

inline CharSet SetOf(std::string_view members) {
    CharSet set;
    for (const uint8_t member : members) set[member] = true;
    return set;
}

constexpr std::string_view kDigits = "0123456789";

/// In the order of their letters: i, r, s, g, m, x.
enum class Modifier {
    kIgnoreCase,
    kRussianRanges,  ///< Ranges over the Russian alphabet of code page 1251 take in its two stray letters.
    kDotMatchesAll,
    kGreedy,
    kMultiLine,
    kExtended,  ///< White space is ignored, and "#" starts a comment.
};
constexpr std::string_view kModifierLetters = "irsgmx";
using Modifiers = FlagSet<Modifier>;

/// In UTF-8, only ASCII letters fit one byte.
constexpr char InvertAsciiCase(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? c ^ 0x20 : c; }

/// Two different characters that together are one line break.
struct SeparatorPair {
    uint8_t head;
    uint8_t tail;

    bool operator==(const SeparatorPair&) const = default;
};

/// Every setting that the meaning of an expression depends on.
struct Dialect {
    Modifiers modifiers{Modifier::kRussianRanges, Modifier::kDotMatchesAll, Modifier::kGreedy};
    std::string space_characters = " \t\n\r\f";
    std::string word_characters = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    std::function<char(char)> invert_case = InvertAsciiCase;
    std::string line_separators = "\r\n";
    std::optional<SeparatorPair> pair = SeparatorPair{'\r', '\n'};

    uint8_t Inverted(uint8_t c) const { return invert_case(static_cast<char>(c)); }
};

}  // namespace reelpost::unicode::regex
