#pragma once

#include <string>
#include <vector>

#include "unicode/regex/dialect.h"
#include "unicode/regex/program.h"
#include "unicode/regex/run_literal_scan.h"

namespace reelpost::unicode::regex {

/// What lets a search skip positions where no match can start.
struct SearchHints {
    /// A match can start only at the start of the input.
    bool anchored = false;
    /// Unless 0, every match starts with it.
    uint8_t first_char = 0;
    /// Holds 0 when a match may start at the end of the input.
    CharSet first_char_set;
    /// Every match contains it.
    std::string must_string;
    /// Every match starts with it, in any case where `leading_no_case` is set.
    std::string leading;
    bool leading_no_case = false;
    /// Where the pattern is a choice of alternatives, the literal that each starts with, in their case; empty
    /// unless every one does.
    std::vector<std::string> leading_alternatives;
    /// Set where every match starts with a greedy repeat of a character of `run_members`.
    bool skips_runs = false;
    CharSet run_members;
    /// Set where every match starts with a greedy repeat of one class, and a literal follows it.
    RunThenLiteral run_then_literal;
};

/// A required literal is worth a scan of its own only when each attempt is costly: when a repeat comes first.
SearchHints FindSearchHints(ByteSpan program, const Dialect& dialect, bool starts_with_repeat);

}  // namespace reelpost::unicode::regex
