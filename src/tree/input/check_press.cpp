#include "tree/input/check_press.h"

#include "tree/input/tree_input.h"

namespace reelpost::tree {

namespace {

// Each pressed state follows its normal one.
TCheckState Pressed(TCheckState state) { return static_cast<TCheckState>(state | 1); }
TCheckState Normal(TCheckState state) { return static_cast<TCheckState>(state & ~1); }

}  // namespace

void CheckPress::Press(PLazyNode node, TLazyTreeState pending) {
    if (InAny({tsKeyCheckPending, tsMouseCheckPending}) || node->States.Has(nsDisabled)) return;
    const NodeWatch alive = Watch(node);
    TCheckState state = tree_.NextCheckState(node->CheckType, node->CheckState);
    if (!tree_.DoChecking(node, state) || !alive) return;
    node_ = node;
    new_state_ = state;
    node->CheckState = Pressed(node->CheckState);
    tree_.RepaintNode(node);
    Enter({pending});
}

void CheckPress::Release(TLazyTreeState pending, bool apply) {
    if (!InState(pending)) return;
    Leave({pending});
    const NodeWatch node = Watch(std::exchange(node_, nullptr));
    if (!node) return;
    // First, so that the box does not stay pressed when the change is refused or fails.
    node.Get()->CheckState = Normal(node.Get()->CheckState);
    tree_.RepaintNode(node.Get());
    if (apply) tree_.ApplyCheckState(node.Get(), new_state_);
}

void CheckPress::Cancel() {
    Release(tsMouseCheckPending, /*apply=*/false);
    Release(tsKeyCheckPending, /*apply=*/false);
}

}  // namespace reelpost::tree
