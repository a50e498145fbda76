#pragma once

#include <array>
#include <string>
#include <string_view>

#include "unicode/regex/dialect.h"

namespace reelpost::unicode::regex {

/// Finds where a literal that every match starts with occurs, before the program is tried there. Finding its first
/// character alone stops at every common letter, and each stop costs an attempt; comparing its first and its last
/// characters at sixteen positions at once stops almost only where the literal is. Ignoring case, each of the two
/// is compared with both its cases, and no character of the input is folded.
class LiteralScan {
public:
    LiteralScan() = default;
    LiteralScan(std::string_view literal, bool ignore_case, const Dialect& dialect);

    /// Whether there is a literal to look for.
    bool Active() const { return literal_.size() >= 2; }

    /// The offset of the next occurrence in `text` from `from` on, or `npos`.
    size_t Find(std::string_view text, size_t from) const;
    /// Whether the literal stands at `text`, which a zero ends.
    bool OccursAt(const char* text) const;

private:
    std::string literal_;
    /// Each character of the literal in its other case; the same character where case is not ignored.
    std::string others_;
};

}  // namespace reelpost::unicode::regex
