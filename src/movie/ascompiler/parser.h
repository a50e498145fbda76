#pragma once

#include "movie/ascompiler/compile_context.h"

namespace reelpost::movie {

/// Parses one source into the current unit: a recursive descent over the grammar that, where two readings
/// fit, takes the one that reads further and then the one listed first.
void ParseProgram(TCompileContext& c, TScanner& scanner);

/// Registers a class or interface being defined and opens its scope (the superclass is replaced by its full
/// name when written short).
TIdentTable* RegisterClass(TCompileContext& c, TCompoundName* name, TCompoundName*& super);

}  // namespace reelpost::movie
