#include "tree/model/tree_error.h"

namespace reelpost::tree {

namespace {

std::u16string_view MessageOf(TreeError error) {
    switch (error) {
        case TreeError::kMoveBelowItself: return u"Target node cannot be a child node of the node to be moved.";
        case TreeError::kWrongStreamFormat: return u"Unable to load tree structure, the format is wrong.";
        case TreeError::kUnknownStreamVersion: return u"Unable to load tree structure, the version is unknown.";
        case TreeError::kStreamTooShort: return u"Unable to load tree structure, not enough data available.";
        case TreeError::kAnchorMissing: return u"Stream data corrupt. A node's anchor chunk is missing.";
        case TreeError::kDataAfterNodeEnd: return u"Stream data corrupt. Unexpected data after node's end position.";
        case TreeError::kClipboardFailed: return u"Clipboard operation failed.";
    }
    return {};
}

}  // namespace

void RaiseTreeError(std::u16string_view message, int help_context) { throw ELazyTreeError(message, help_context); }

void RaiseTreeError(TreeError error) { RaiseTreeError(MessageOf(error), static_cast<int>(error)); }

}  // namespace reelpost::tree
