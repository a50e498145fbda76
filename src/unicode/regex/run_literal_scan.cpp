#include "unicode/regex/run_literal_scan.h"

#include <cstring>
#include <limits>

namespace reelpost::unicode::regex {

RunLiteralScan::RunLiteralScan(const RunThenLiteral& pattern, const Dialect& dialect) {
    if (pattern.literal.empty() || pattern.least < 0 || pattern.most < pattern.least) return;
    const bool inside = pattern.members[static_cast<uint8_t>(pattern.literal.front())];
    if (inside && pattern.most != std::numeric_limits<int32_t>::max()) return;
    members_ = pattern.members;
    least_ = pattern.least;
    most_ = pattern.most;
    literal_ = pattern.literal;
    literal_scan_ = LiteralScan(literal_, /*ignore_case=*/false, dialect);
    const CharSet words = SetOf(dialect.word_characters).reset(0);
    if (pattern.after_word_boundary && least_ > 0 && (members_ & ~words).none()) word_start_ = words;
}

size_t RunLiteralScan::FindLiteral(std::string_view text, size_t from) const {
    if (literal_scan_.Active()) return literal_scan_.Find(text, from);
    if (from >= text.size()) return std::string_view::npos;
    const void* found = std::memchr(text.data() + from, literal_[0], text.size() - from);
    return found != nullptr ? static_cast<const char*>(found) - text.data() : std::string_view::npos;
}

size_t RunLiteralScan::Find(std::string_view text, size_t from) const {
    if (from > text.size() || text.size() - from < least_) return std::string_view::npos;
    for (size_t at = from + least_;; ++at) {
        const size_t literal = FindLiteral(text, at);
        if (literal == std::string_view::npos) return literal;
        // Walk back over the run that ends at the literal, as far as the repeat may reach.
        const size_t reach = literal - from < most_ ? from : literal - most_;
        size_t start = literal;
        while (start > reach && members_[static_cast<uint8_t>(text[start - 1])]) --start;
        const bool word_starts = !word_start_ || start == 0 || !(*word_start_)[static_cast<uint8_t>(text[start - 1])];
        if (literal - start >= least_ && word_starts) return start;
        at = literal;
    }
}

}  // namespace reelpost::unicode::regex
