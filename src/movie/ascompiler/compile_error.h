#pragma once

#include "platform/base/exception.h"

namespace reelpost::movie {

/// Every error that stops a compilation; its text goes to the movie's error stream.
class EActionCompileError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace reelpost::movie
