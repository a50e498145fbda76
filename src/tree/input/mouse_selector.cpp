#include "tree/input/mouse_selector.h"

#include "tree/input/tree_input.h"

namespace reelpost::tree {

bool MouseSelector::EndEditing() {
    input_.editor.DropPending();
    return !tree_.IsEditingNode() || tree_.EndNodeEdit();
}

MouseSelector::Press MouseSelector::Classify(const TMouseMessage& message, const TTreeHitInfo& hit) {
    const bool whole_cells = HasOption(toFullRowSelect) || HasOption(toGridExtensions);
    Press press{.column = tree_.FocusedColumn(),
                .changes_node = hit.HitNode != tree_.FocusedNode(),
                .keys = message.Shift & TShiftState{ssShift, ssCtrl},
                .alt = message.Shift.Has(ssAlt)};
    if (hit.HitParts.Has(hpOnLabel) || whole_cells) {
        const TColumnIndex column = HasOption(toExtendedFocus) ? hit.HitColumn : tree_.Header().MainColumn();
        press.changes_column = hit.HitColumn != press.column && tree_.Header().ColumnAllowsFocus(column);
        if (press.changes_column) press.column = column;
    }
    press.on_label = !press.alt && hit.HitParts.HasAny({hpOnLabel, hpOnNormalImage});
    press.on_cell = !press.alt && !press.on_label && hit.HitNode != nullptr && whole_cells &&
                    !hit.HitParts.HasAny({hpOnButton, hpOnCheckBox});
    press.on_selected = press.OnNode() && hit.HitNode->States.Has(nsSelected);
    press.may_drag = tree_.DragMode == dmAutomatic || InAny({tsOLEDragging, tsLocalDragging}) ||
                     (hit.HitNode != nullptr && tree_.DoDragAllowed(hit.HitNode, press.column));
    press.may_drag &= !press.on_cell || HasOption(toFullRowDrag);
    return press;
}

void MouseSelector::Down(const TMouseMessage& message, const TTreeHitInfo& hit) {
    if (InAny(kPanningStates)) return tree_.EndWheelPanning();
    const NodeWatch node = Watch(hit.HitNode);
    const auto node_is_gone = [&] { return node.Get() != hit.HitNode; };
    if (!EndEditing()) return;
    if (!tree_.hasFocus() && tree_.CanFocus()) tree_.setFocus(Qt::MouseFocusReason);
    Columns().Mouse.Click = hit.HitColumn;
    if (node_is_gone()) return;

    const Press press = Classify(message, hit);
    if (node_is_gone()) return;
    if (hit.HitParts.Has(hpOnButton) && hit.HitNode->States.Has(nsHasChildren)) {
        return tree_.ToggleExpansion(hit.HitNode);
    }
    if (hit.HitParts.Has(hpOnCheckBox)) return input_.check.Press(hit.HitNode, tsMouseCheckPending);

    const bool multi = HasOption(toMultiSelect);
    if ((tree_.RootNodeCount() > 0 && press.keys.Empty()) || tree_.SelectedCount() == 0) {
        SelectAtLevelOf(node ? node.Get() : tree_.GetLastVisibleNode());
    }
    // A selection that may be dragged stays until the button comes up.
    if (multi && press.keys.Empty() && press.may_drag && press.on_selected) Enter({tsClearPending});
    if (ResetsSelection(press, hit, message.Position)) {
        const bool keeps = press.on_selected || (press.alt && hit.HitColumn == tree_.Header().MainColumn());
        ResetSelection(keeps ? node.Get() : nullptr);
    }

    const bool on_text = hit.HitParts.Has(hpOnLabel) || (HasOption(toGridExtensions) && hit.HitParts.Has(hpOnItem));
    if (tree_.hasFocus() && on_text && press.on_selected && !press.changes_column && press.keys.Empty()) {
        Enter({tsEditPending});
    }
    if (multi && !press.on_label && !HasOption(toFullRowDrag) && !HasOption(toDisableDrawSelection)) {
        input_.band.Arm(message.Position, press.keys);
        if (!press.on_cell) return;
    }
    input_.mouse.LastClickPosition = message.Position;
    if (press.OnNode() && node) FocusAndSelect(press, node);
    if (press.OnNode() && press.may_drag && InAny({tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown})) {
        tree_.BeginDrag(/*immediate=*/false);
    }
}

bool MouseSelector::ResetsSelection(const Press& press, const TTreeHitInfo& hit, TPoint point) {
    const bool keeps_selected =
        press.may_drag || (InState(tsRightButtonDown) && tree_.NodeHasPopupMenu(hit.HitNode, hit.HitColumn, point));
    const bool multi = HasOption(toMultiSelect);
    if (!press.OnNode()) return !HasOption(toFullRowDrag) && multi && press.keys.Empty();
    return !(press.on_selected && keeps_selected) && (press.keys.Empty() || !multi);
}

void MouseSelector::ResetSelection(PLazyNode keep) {
    if (keep == nullptr) return tree_.UnselectAll();
    const bool changes = tree_.SelectedCount() > 1 || !keep->States.Has(nsSelected);
    tree_.ResetSelectionList();
    tree_.InsertNodeIntoSelection(keep, /*force_insert=*/!keep->States.Has(nsDisabled));
    if (!changes) return;
    tree_.Invalidate();
    tree_.ScheduleChange(nullptr);
}

void MouseSelector::FocusAndSelect(const Press& press, const NodeWatch& node) {
    if (!tree_.DoFocusChanging(tree_.FocusedNode(), node.Get(), tree_.FocusedColumn(), press.column) || !node) return;
    if (press.changes_column) {
        tree_.InvalidateColumnArea(tree_.FocusedColumn());
        tree_.InvalidateColumnArea(press.column);
        tree_.StoreFocusedColumn(press.column);
    }
    if (press.changes_node) tree_.ChangeFocus(node.Get(), /*ask=*/false);
    if (!node) return;

    if (HasOption(toMultiSelect) && !press.keys.Empty()) {
        tree_.HandleClickSelection(node.Get(), press.keys, press.may_drag);
    } else {
        if (press.keys.Empty()) tree_.SetRangeAnchor(node.Get());
        if (!node.Get()->States.Has(nsSelected)) tree_.AddNodeToSelection(node.Get());
    }
    if (press.changes_node || press.changes_column) {
        Reveal(tree_.FocusedNode());
        tree_.DoFocusChanged(tree_.FocusedNode(), tree_.FocusedColumn());
    }
}

void MouseSelector::SettlePendingSelection(const NodeWatch& node) {
    if (InState(tsClearPending)) {
        const bool reselect = tree_.FocusedNode() != nullptr && tree_.FocusedNode()->States.Has(nsSelected);
        tree_.UnselectAll();
        if (reselect && tree_.FocusedNode() != nullptr) tree_.AddNodeToSelection(tree_.FocusedNode());
    }
    if (InState(tsToggleFocusedSelection) && node && node.Get() == tree_.FocusedNode()) {
        node.Get()->States.Has(nsSelected) ? tree_.RemoveNodeFromSelection(node.Get())
                                           : tree_.AddNodeToSelection(node.Get());
        tree_.RepaintNode(node.Get());
    }
}

void MouseSelector::Up(const TMouseMessage& message, const TTreeHitInfo& hit) {
    if (InState(tsLocalDragPending)) return;
    const NodeWatch node = Watch(hit.HitNode);
    if (InAny(kBandStates)) Leave({tsToggleFocusedSelection});
    input_.band.Drop();
    input_.scroller.Stop();
    {
        const ScopeExit settled([&] {
            Leave({tsToggleFocusedSelection, tsClearPending, tsOLEDragging, tsOLEDragPending});
        });
        SettlePendingSelection(node);
    }

    const auto released_on = [&](PLazyNode pressed) {
        return node && node.Get() == pressed && hit.HitParts.Has(hpOnItem);
    };
    input_.check.Release(tsMouseCheckPending, released_on(input_.check.Node()));
    if (hit.HitColumn >= 0 && hit.HitColumn == Columns().Mouse.Click) tree_.DoColumnClick(hit.HitColumn, message.Shift);
    if (!InState(tsEditPending)) return;
    if (released_on(tree_.FocusedNode()) && tree_.IsCellEditable(node.Get(), hit.HitColumn)) {
        input_.editor.BeginAfterDelay();
    } else {
        Leave({tsEditPending});
    }
}

void MouseSelector::DoubleClick(const TMouseMessage& message, const TTreeHitInfo& hit) {
    const NodeWatch node = Watch(hit.HitNode);
    if (!EndEditing()) return;
    if (hit.HitColumn == Columns().Mouse.Click) tree_.DoColumnDblClick(hit.HitColumn, message.Shift);
    if (!node) return;
    if (hit.HitParts.Has(hpOnCheckBox)) return input_.check.Press(node.Get(), tsMouseCheckPending);
    const bool on_node =
        hit.HitParts.HasAny({hpOnLabel, hpOnNormalImage, hpOnStateImage}) || HasOption(toFullRowSelect);
    if (hit.HitParts.Has(hpOnButton) || (HasOption(toToggleOnDblClick) && on_node)) tree_.ToggleExpansion(node.Get());
}

}  // namespace reelpost::tree
