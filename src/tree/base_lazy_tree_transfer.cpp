#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

void TBaseLazyTree::SetClipboardFormats(std::vector<std::string> descriptions) {
    clipboard_formats_.Clear();
    for (const std::string& description : descriptions) clipboard_formats_.Add(description);
}

void TBaseLazyTree::ReleaseClipboard() { DoStateChange({}, {tsCutPending, tsCopyPending}); }

}  // namespace reelpost::tree
