#pragma once

#include <span>

#include "platform/base/flag_set.h"
#include "tree/model/lazy_node.h"

namespace reelpost::tree {

enum TreeItemField { ifText = 0, ifImage = 1, ifState = 3, ifHandle = 4, ifSelectedImage = 5, ifChildren = 6 };

/// A question about one node, from a tool that inspects the tree, and its answer.
struct TreeItem {
    static constexpr uint32_t kFocused = 0x01, kSelected = 0x02, kCut = 0x04, kDropTarget = 0x08, kExpanded = 0x20;
    /// Above those bits lie two image indexes of four bits each, which count from 1.
    static constexpr int kOverlayShift = 8, kStateImageShift = 12;
    static constexpr uint32_t kAllStates = 0xFF2F;

    /// What is asked for; `ifHandle` says that `Node` is set.
    FlagSet<TreeItemField> Mask;
    PLazyNode Node = nullptr;
    uint32_t State = 0;
    uint32_t StateMask = 0;
    /// Gets as much of the text as fits in front of a terminating zero.
    std::span<char> Text;
    int Image = 0;
    int SelectedImage = 0;
    uint32_t Children = 0;
};

enum class ItemRelation {
    kRoot,
    kNext,
    kPrevious,
    kParent,
    kChild,
    kFirstVisible,
    kNextVisible,
    kPreviousVisible,
    kDropTarget,
    kFocused,
    kLastVisible
};

}  // namespace reelpost::tree
