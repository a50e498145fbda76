#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/base/flag_set.h"
#include "tree/model/node_link.h"

namespace reelpost::tree {

// The numbers of the next three appear in stored streams.
enum TNodeStateFlag {
    nsInitialized,
    nsCheckChanging,
    nsMarkedForCutCopy,
    nsDisabled,
    nsBeingDeleted,
    nsExpanded,
    /// Also while the children's records have not been made yet.
    nsHasChildren,
    nsVisible,
    nsSelected,
    /// Set by the application, to hear of the freeing of a node that was never initialised.
    nsHasUserData,
    nsAllChildrenHidden,
    nsClearingChildren,
    nsMultiline,
    nsHeightMeasured,
    nsToggling
};
using TNodeStateFlags = FlagSet<TNodeStateFlag, uint16_t>;

enum TCheckState : uint8_t {
    csUncheckedNormal,
    csUncheckedPressed,
    csCheckedNormal,
    csCheckedPressed,
    csMixedNormal,
    csMixedPressed
};
enum TNodeCheckType : uint8_t { ctNone, ctTriStateBox, ctCheckBox, ctRadio, ctPushButton };

/// What the application may ask for when a node is initialised.
enum TLazyNodeInitState { ivsDisabled, ivsExpanded, ivsHasChildren, ivsMultiline, ivsSelected };
using TLazyNodeInitStates = FlagSet<TLazyNodeInitState, uint8_t>;

/// Where a node goes, relative to another.
enum TTreeNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

/// A node's flags. The GUI thread selects and initialises nodes while the worker thread reads whether they are
/// visible, so the word is atomic. With a single writer, plain loads and stores are enough.
class SharedNodeStates {
public:
    TNodeStateFlags Get() const { return TNodeStateFlags::FromBits(bits_.load(std::memory_order_relaxed)); }
    void operator=(TNodeStateFlags flags) { bits_.store(flags.Bits(), std::memory_order_relaxed); }
    void operator+=(TNodeStateFlags flags) { *this = Get() + flags; }
    void operator-=(TNodeStateFlags flags) { *this = Get() - flags; }

    bool Has(TNodeStateFlag flag) const { return Get().Has(flag); }
    bool HasAny(TNodeStateFlags flags) const { return Get().HasAny(flags); }
    bool HasAll(TNodeStateFlags flags) const { return Get().HasAll(flags); }
    void Include(TNodeStateFlag flag) { *this += {flag}; }
    void Exclude(TNodeStateFlag flag) { *this -= {flag}; }
    void Set(TNodeStateFlag flag, bool on) { on ? Include(flag) : Exclude(flag); }

private:
    std::atomic<uint16_t> bits_ = 0;
};

/// One row. In memory it is followed by the areas that the tree's class reserved and then by the application's data.
/// Applications may write `Align` and `CheckType`; the rest changes only through the tree. Nothing in it needs more
/// than 4-byte alignment, so that a million rows take no padding.
struct TLazyNode {
    /// The position among its siblings.
    uint32_t Index = 0;
    /// The number of child records that exist.
    uint32_t ChildCount = 0;
    uint16_t NodeHeight = 0;
    SharedNodeStates States;
    /// Where the button and the lines lie in the row; see the tree's `NodeAlignment`.
    uint8_t Align = 50;
    TCheckState CheckState = csUncheckedNormal;
    TNodeCheckType CheckType = ctNone;
    /// The records of the subtree, this one included.
    uint32_t TotalCount = 1;
    /// The node's height and, while it is expanded, the total heights of its visible children.
    uint32_t TotalHeight = 0;
    /// The hidden root has no parent and is its own sibling.
    NodeLink<TLazyNode> Parent;
    NodeLink<TLazyNode> PrevSibling;
    NodeLink<TLazyNode> NextSibling;
    NodeLink<TLazyNode> FirstChild;
    NodeLink<TLazyNode> LastChild;
};
static_assert(sizeof(TLazyNode) == 44 && alignof(TLazyNode) == 4);

using PLazyNode = TLazyNode*;
using TNodeArray = std::vector<PLazyNode>;

}  // namespace reelpost::tree
