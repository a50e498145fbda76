#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reelpost::inline platform {

/// The base of every failure that the program reports. `what()` is UTF-8 and fit to show to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    explicit Exception(std::u16string_view message);

    std::u16string Message() const;
};

/// Ends an operation silently: it is never shown.
struct EAbort : Exception {
    EAbort() : Exception("Operation aborted") {}
};

struct EConvertError : Exception {
    using Exception::Exception;
};
struct EInOutError : Exception {
    using Exception::Exception;
};
struct EInvalidOperation : Exception {
    using Exception::Exception;
};
struct EListError : Exception {
    using Exception::Exception;
    /// The error for a position outside a list.
    static EListError OutOfBounds(int64_t index) {
        return EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
};
struct EOutOfResources : Exception {
    using Exception::Exception;
};
struct EResNotFound : Exception {
    using Exception::Exception;
};

struct EStreamError : Exception {
    using Exception::Exception;
};
struct EFOpenError : EStreamError {
    using EStreamError::EStreamError;
};
struct EFCreateError : EStreamError {
    using EStreamError::EStreamError;
};
struct EReadError : EStreamError {
    using EStreamError::EStreamError;
};
struct EWriteError : EStreamError {
    using EStreamError::EStreamError;
};

/// The system's words for an `errno` value.
std::string SysErrorMessage(int error);

}  // namespace reelpost::inline platform
