#include "tree/model/focus_model.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

void FocusModel::ChangeFocus(PLazyNode node, bool ask) {
    const NodeWatch next(model_.store, NullIfRoot(node));
    if (InState(tsEditing) && !host_.FinishEditing()) return;
    if (next.Get() != node_) {
        if (ask && !host_.DoFocusChanging(node_, next.Get(), column_, column_)) return;
        Leave(next.Get());
        node_ = next.Get();
    }
    if (node_ != nullptr) ShowFocusedNode();
    if (model_.selection.Count() == 0) host_.ResetSelectionAnchor();
}

void FocusModel::Leave(PLazyNode next) {
    if (node_ == nullptr) return;
    const bool to_sibling = next != nullptr && next->Parent == node_->Parent;
    if (HasOption(toAutoExpand) && to_sibling && node_->States.Has(nsExpanded)) model_.expander.ToggleExpansion(node_);
    if (node_ != nullptr) host_.RepaintNode(node_);
}

void FocusModel::ShowFocusedNode() {
    const TColumnIndex main_column = host_.HeaderMainColumn();
    if (main_column != kNoColumn && !host_.IsValidColumn(column_)) column_ = main_column;
    if (HasOption(toAutoExpand) && !node_->States.Has(nsExpanded)) model_.expander.ToggleExpansion(node_);
    if (node_ == nullptr) return;
    host_.RepaintNode(node_);
    if (Updating()) return;
    // Centring would pull a clicked row from under the mouse.
    const bool clicked = model_.notifier.States().HasAny({tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown});
    host_.ScrollNodeIntoView(node_, HasOption(toCenterScrollIntoView) && !clicked,
                             !HasOption(toDisableAutoscrollOnFocus));
}

void FocusModel::MoveFocusTo(PLazyNode node) {
    node = NullIfRoot(node);
    PLazyNode before = node_;
    host_.ChangeFocus(node, /*ask=*/true);
    if (node_ == node && node_ != before) host_.DoFocusChanged(node_, column_);
}

void FocusModel::FocusCell(PLazyNode node, TColumnIndex column) {
    node = NullIfRoot(node);
    PLazyNode node_before = node_;
    const TColumnIndex column_before = column_;
    if (host_.ColumnAllowsFocus(column)) column_ = column;
    host_.ChangeFocus(node, /*ask=*/true);
    if (node_ != node) {
        column_ = column_before;
        return;
    }
    host_.AbortEditing();
    if (node_ != node_before || column_ != column_before) host_.DoFocusChanged(node_, column_);
}

void FocusModel::ChangeFocusedColumn(TColumnIndex column) {
    if (column == column_ || !host_.DoFocusChanging(node_, node_, column_, column)) return;
    host_.AbortEditing();
    host_.InvalidateColumnArea(column_);
    host_.InvalidateColumnArea(column);
    column_ = column;
    if (node_ != nullptr &&
        host_.ScrollNodeIntoView(node_, HasOption(toCenterScrollIntoView), !HasOption(toDisableAutoscrollOnFocus))) {
        host_.RepaintNode(node_);
    }
    host_.RepaintDropTarget();
    host_.DoFocusChanged(node_, column_);
}

void FocusModel::Release() {
    host_.ChangeFocus(nullptr, /*ask=*/false);
    if (node_ != nullptr) {
        host_.AbandonEditing();
        node_ = nullptr;
    }
    host_.DoFocusChanged(nullptr, column_);
}

}  // namespace reelpost::tree
