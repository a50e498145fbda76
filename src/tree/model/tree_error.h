#pragma once

#include "platform/base/exception.h"

namespace reelpost::tree {

struct ELazyTreeError : Exception {
    ELazyTreeError(std::u16string_view message, int help_context) : Exception(message), HelpContext(help_context) {}

    int HelpContext;
};

/// The tree's own failures, numbered by their help context.
enum class TreeError {
    kMoveBelowItself = 2001,
    kWrongStreamFormat = 2002,
    kUnknownStreamVersion = 2003,
    kStreamTooShort = 2004,
    kAnchorMissing = 2005,
    kDataAfterNodeEnd = 2006,
    kClipboardFailed = 2007
};

[[noreturn]] void RaiseTreeError(std::u16string_view message, int help_context);
[[noreturn]] void RaiseTreeError(TreeError error);

}  // namespace reelpost::tree
