#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unicode/regex/dialect.h"
#include "unicode/regex/literal_scan.h"

namespace reelpost::unicode::regex {

/// What a pattern that starts with a greedy repeat of one class, and then a literal, needs of a place to start.
struct RunThenLiteral {
    CharSet members;
    int32_t least = 0;
    int32_t most = 0;
    /// Empty where the pattern starts otherwise.
    std::string literal;
    /// A word boundary comes before the repeat.
    bool after_word_boundary = false;
};

/// Finds where a match of a pattern such as "\w+@" may start, from the places of its literal. Each letter of a text
/// could start a run of a class such as "\w", and an attempt at each would take the run to its end before it failed;
/// the literal is rarer, and the run that leads up to it is found by walking back from it.
///
/// Where the literal starts with a member of the class, it may lie inside the run, and this holds only for a repeat
/// without a greatest count, whose failed attempt lets the search go on at the end of its run.
///
/// Where a word boundary comes first and the class holds only word characters, a match starts only where a word
/// does: every other place in a run of words, as in "(\w+) ", would cost an attempt that fails at once.
class RunLiteralScan {
public:
    RunLiteralScan() = default;
    RunLiteralScan(const RunThenLiteral& pattern, const Dialect& dialect);

    bool Active() const { return !literal_.empty(); }

    /// The first place from `from` on where a match may start, or `npos`.
    size_t Find(std::string_view text, size_t from) const;

private:
    size_t FindLiteral(std::string_view text, size_t from) const;

    CharSet members_;
    size_t least_ = 0;
    size_t most_ = 0;
    /// The word characters, where only a place behind none of them may start a match.
    std::optional<CharSet> word_start_;
    std::string literal_;
    LiteralScan literal_scan_;
};

}  // namespace reelpost::unicode::regex
