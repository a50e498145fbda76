#pragma once

#include "unicode/regex/search_hints.h"

namespace reelpost::unicode::regex {

struct Program {
    Bytes code;
    SearchHints hints;
};

/// The expression holds no zero byte. Throws `Failure`.
Program CompileExpression(std::string_view expression, const Dialect& dialect);

}  // namespace reelpost::unicode::regex
