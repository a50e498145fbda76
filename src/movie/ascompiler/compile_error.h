#pragma once

#include <string>

#include "platform/base/exception.h"

namespace reelpost::movie {

/// Where a compilation stopped, as far as is known.
struct TCompilePlace {
    /// The class file as found on the class path, or the include file as its directive named it; empty for the
    /// source being compiled.
    std::string File;
    /// From 1; 0 when not known.
    int Line = 0;
    /// For a parse error, the token that could not be taken.
    std::string Found;
};

/// Every error that stops a compilation; its text goes to the movie's error stream.
class EActionCompileError : public Exception {
public:
    explicit EActionCompileError(const std::string& message, TCompilePlace place = {})
        : Exception(message), Place(std::move(place)) {}

    TCompilePlace Place;
};

/// The message after the file and the line where the compilation stopped, and for a parse error the token found;
/// the message alone when the source lies in no file.
std::string LocatedMessage(const EActionCompileError& error);

}  // namespace reelpost::movie
