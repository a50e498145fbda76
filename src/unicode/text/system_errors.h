#pragma once

#include "platform/base/exception.h"

namespace reelpost::unicode {

struct EOSError : Exception {
    explicit EOSError(int error);

    int ErrorCode;
};

/// The system's words for an `errno` value. When it has none, `module_name` is named as the error's source.
std::u16string WideFormatSystemMessage(std::u16string_view module_name, int error);
std::u16string WideSysErrorMessage(int error);

/// For calls that answer 0 when they fail: passes any other result on, and throws `EOSError` with `errno` for 0.
int64_t WideWin32Check(int64_t result);

}  // namespace reelpost::unicode
