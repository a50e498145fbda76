#pragma once

#include "unicode/regex/dialect.h"
#include "unicode/regex/emitter.h"
#include "unicode/regex/scanner.h"

namespace reelpost::unicode::regex {

struct CharClass {
    CharSet members;
    bool negated = false;
};

/// Reads from behind a "[" to behind its "]".
CharClass ReadClass(Scanner& in, const Dialect& dialect, Modifiers modifiers);

/// Emits the smallest node that holds the class, and answers it.
int EmitClass(Emitter& out, CharClass char_class);

}  // namespace reelpost::unicode::regex
