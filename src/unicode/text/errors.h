#pragma once

#include "platform/base/exception.h"

namespace reelpost::unicode {

/// Bad input.
struct EUniGeneralError : Exception {
    using Exception::Exception;
};

/// A state that the library's own bookkeeping should never reach.
struct EUniInternalError : Exception {
    using Exception::Exception;
};

struct EStringListError : Exception {
    using Exception::Exception;
};

}  // namespace reelpost::unicode
