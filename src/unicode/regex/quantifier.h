#pragma once

#include <optional>

#include "unicode/regex/emitter.h"
#include "unicode/regex/scanner.h"

namespace reelpost::unicode::regex {

constexpr std::string_view kQuantifierStarts = "*+?{";

struct Quantifier {
    /// One of `kQuantifierStarts`.
    char symbol;
    Bounds bounds;
    bool lazy = false;
};

/// Reads the quantifier that starts here, with its lazy mark. A "{" that starts none is left where it is.
std::optional<Quantifier> ReadQuantifier(Scanner& in);

/// Wraps the last thing emitted, which starts at `operand`; the result starts there too.
/// A simple operand is a single node that repeats can count without backtracking.
void EmitQuantifier(Emitter& out, int operand, bool simple, const Quantifier& quantifier);

}  // namespace reelpost::unicode::regex
