#include "tree/input/edit_controller.h"

#include "tree/input/tree_input.h"
#include "tree/view/cell_layout.h"

namespace reelpost::tree {

bool EditController::EditCell(PLazyNode node, TColumnIndex column) {
    if (tree_.IsEditingNode() || HasOption(toReadOnly)) return tree_.IsEditingNode();
    const NodeWatch alive = Watch(node);
    tree_.MoveFocusTo(node);
    if (!alive || tree_.FocusedNode() != node || !tree_.IsCellEditable(node, column) || !alive) return false;
    tree_.EnsureNodeInitialized(node, /*recursive=*/false);
    BeginIn(column);
    return tree_.IsEditingNode();
}

void EditController::BeginIn(TColumnIndex column) {
    if (tree_.IsEditingNode()) return;
    Column() = column;
    tree_.BeginNodeEdit();
}

void EditController::BeginAfterDelay() {
    Column() = tree_.FocusedColumn();
    tree_.SetTimer(kEditTimer, tree_.EditDelay);
}

void EditController::DropPending() {
    tree_.KillTimer(kEditTimer);
    Leave({tsEditPending});
}

void EditController::Begin() {
    CancelHint();
    input_.scroller.Stop();
    DropPending();
    const NodeWatch node = Watch(tree_.FocusedNode());
    if (!node || node.Get()->States.Has(nsDisabled) || HasOption(toReadOnly) || link_ != nullptr) return;
    const auto link = tree_.DoCreateEditor(node.Get(), Column());
    if (link == nullptr || !node) return;

    link_ = link;
    bool started = false;
    const ScopeExit give_up([&] {
        if (!started && link_ == link) Release();
    });
    input_.check.Cancel();
    input_.band.Drop();
    tree_.DoStateChange({tsEditing}, {tsToggleFocusedSelection, tsClearPending, tsOLEDragging, tsOLEDragPending});
    tree_.ScrollNodeIntoView(node.Get(), HasOption(toCenterScrollIntoView), !HasOption(toDisableAutoscrollOnEdit));
    if (!node || !link->SetupEdit(tree_, node.Get(), Column())) return;
    tree_.PositionEditor();
    tree_.RepaintNode(node.Get());
    started = link_ == link && link->StartEdit();
}

void EditController::Position() {
    const auto link = link_;
    const PLazyNode node = tree_.FocusedNode();
    if (!tree_.IsEditingNode() || link == nullptr || node == nullptr) return;
    TRect rect = tree_.GetCellRect(node, Column(), /*text_only=*/true, /*unclipped=*/!node->States.Has(nsMultiline));
    if (HasOption(toGridExtensions)) {
        const ColumnSpan bounds = Columns().ColumnBounds(Column());
        CellLayout(tree_).FlowOf(Column()).alignment == taLeftJustify ? rect.Right = bounds.Right
                                                                      : rect.Left = bounds.Left;
    }
    rect.Bottom -= HasOption(toShowHorzGridLines);
    link->PlaceEditor(rect);
}

bool EditController::End() {
    DropPending();
    const auto link = link_;
    if (!tree_.IsEditingNode() || link == nullptr || !link->CommitEdit()) return false;
    Release();
    tree_.Fire(tree_.OnEdited, tree_.FocusedNode(), Column());
    return true;
}

bool EditController::Cancel() {
    DropPending();
    const auto link = link_;
    if (!tree_.IsEditingNode() || link == nullptr || !link->AbandonEdit()) return false;
    Release();
    tree_.Fire(tree_.OnEditCancelled, Column());
    return true;
}

void EditController::Release() {
    const auto link = std::exchange(link_, nullptr);
    Leave({tsEditing});
    if (link != nullptr && !tree_.IsDestroying()) tree_.RepaintNode(tree_.FocusedNode());
}

}  // namespace reelpost::tree
