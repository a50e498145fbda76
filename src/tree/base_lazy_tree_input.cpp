#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

bool TBaseLazyTree::FinishEditing() { return AbortEditing(); }

bool TBaseLazyTree::AbortEditing() {
    StopTreeTimer(kEditTimer);
    DoStateChange({}, {tsEditPending});
    return !IsEditingNode();
}

void TBaseLazyTree::AbandonEditing() {
    if (!AbortEditing()) DoStateChange({}, {tsEditing});
}

void TBaseLazyTree::PositionEditor() {}

void TBaseLazyTree::DismissHint() { CancelHint(); }

void TBaseLazyTree::AnimateToggle(PLazyNode, uint32_t) {}

void TBaseLazyTree::SetAnimationDuration(uint32_t milliseconds) {
    animation_duration_ = milliseconds;
    SetOption(toAnimatedToggle, milliseconds > 0);
}

void TBaseLazyTree::SetIncrementalSearch(TTreeIncrementalSearch search) {
    incremental_search_ = search;
    if (search == isNone) StopTreeTimer(kSearchTimer);
}

}  // namespace reelpost::tree
