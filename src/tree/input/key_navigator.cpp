#include "tree/input/key_navigator.h"

#include <limits>

#include "tree/input/tree_input.h"
#include "tree/model/node_relations.h"

namespace reelpost::tree {

namespace {

constexpr std::array kLongKeys{Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
constexpr std::array kArrowKeys{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
constexpr std::array kPlainKeys{Qt::Key_Backspace, Qt::Key_Tab};

}  // namespace

bool KeyNavigator::Navigate(const KeyStroke& stroke) {
    const auto among = [&](const auto& keys) { return std::ranges::count(keys, stroke.Key) > 0; };
    if (!among(kLongKeys) && !among(kArrowKeys) && !among(kPlainKeys)) return false;

    Move move{.shift = stroke.Shift & kModifierKeys};
    const bool multi = HasOption(toMultiSelect), modified = !move.shift.Empty();
    move.extends = move.shift.Has(ssShift) && multi && !tree_.IsEditingNode();
    move.spans = move.extends && among(kLongKeys);
    const bool keeps_selection =
        modified && multi && !among(kPlainKeys) && (!HasOption(toGridExtensions) || move.shift.Has(ssShift));
    const bool repaints = tree_.SelectedCount() > 1;

    const NodeWatch last = Watch(tree_.FocusedNode() == nullptr && modified ? EndRow(kBack) : tree_.FocusedNode());
    if (tree_.RangeAnchor() == nullptr) {
        tree_.SetRangeAnchor(tree_.SelectedCount() > 0 ? tree_.GetFirstSelectedNode() : tree_.GetFirstNode());
    }
    MoveFocus(stroke.Key, move);

    const bool moved = tree_.FocusedNode() != last.Get();
    const bool starts_anew = !keeps_selection && (moved || tree_.SelectedCount() != 1);
    if (starts_anew) tree_.UnselectAll();
    if (!modified) {
        tree_.SetRangeAnchor(tree_.FocusedNode());
        SelectAtLevelOf(tree_.FocusedNode());
    }
    if (move.spans && tree_.FocusedNode() != nullptr && tree_.RangeAnchor() != nullptr) {
        tree_.ToggleSelectionRange(last.Get(), tree_.FocusedNode());
    }
    if (tree_.FocusedNode() != nullptr && (starts_anew || moved)) tree_.AddNodeToSelection(tree_.FocusedNode());
    if (repaints || move.spans) tree_.Invalidate();
    return true;
}

void KeyNavigator::MoveFocus(Qt::Key key, Move& move) {
    const bool mirrored = tree_.UseRightToLeftAlignment();
    switch (key) {
        case Qt::Key_Backspace: return Backspace();
        case Qt::Key_Tab: return Tab(move.shift.Has(ssShift) ? kBack : kForth);
        case Qt::Key_PageUp: return Page(kBack, move);
        case Qt::Key_PageDown: return Page(kForth, move);
        case Qt::Key_Home: return GoToEnd(mirrored ? kForth : kBack, move, /*home=*/true);
        case Qt::Key_End: return GoToEnd(mirrored ? kBack : kForth, move, /*home=*/false);
        case Qt::Key_Left: return Sideways(kBack, move);
        case Qt::Key_Right: return Sideways(kForth, move);
        default: return StepRow(key == Qt::Key_Up ? kBack : kForth, move);
    }
}

PLazyNode KeyNavigator::NextRow(PLazyNode node, Way way) const {
    return way == kForth ? tree_.GetNextVisibleNode(node) : tree_.GetPreviousVisibleNode(node);
}

PLazyNode KeyNavigator::EndRow(Way way) const {
    return way == kForth ? tree_.GetLastVisibleNode() : tree_.GetFirstVisibleNode();
}

TColumnIndex KeyNavigator::EndColumn(Way way) const {
    return way == kForth ? Columns().LastVisibleColumn(true) : Columns().FirstVisibleColumn(true);
}

TColumnIndex KeyNavigator::NextColumn(TColumnIndex column, Way way) const {
    return way == kForth ? Columns().VisibleColumnAfter(column, true) : Columns().VisibleColumnBefore(column, true);
}

TColumnIndex KeyNavigator::AllowedColumnFrom(TColumnIndex column, Way way, PLazyNode node) const {
    while (column >= 0 && !tree_.DoFocusChanging(tree_.FocusedNode(), node, tree_.FocusedColumn(), column)) {
        column = NextColumn(column, way);
    }
    return column;
}

bool KeyNavigator::Retreats(PLazyNode node, Way way) const {
    return node != nullptr && tree_.RangeAnchor() != nullptr &&
           way * CompareDocumentOrder(node, tree_.RangeAnchor()) < 0;
}

void KeyNavigator::Backspace() {
    if (InState(tsIncrementalSearching)) return Enter({tsIncrementalSearchPending});
    const PLazyNode node = tree_.FocusedNode();
    if (node != nullptr && IsRow(node->Parent)) tree_.MoveFocusTo(node->Parent);
}

void KeyNavigator::Tab(Way way) {
    if (!HasOption(toExtendedFocus) || !tree_.Header().HasColumns()) return;
    TColumnIndex column = NextColumn(tree_.FocusedColumn(), way);
    for (PLazyNode node = tree_.FocusedNode(); node != nullptr; node = NextRow(node, way)) {
        column = AllowedColumnFrom(column, way, node);
        if (column >= 0) return tree_.FocusCell(node, column);
        column = EndColumn(Way(-way));
        if (column < 0) return;
    }
}

void KeyNavigator::Page(Way way, const Move& move) {
    if (move.shift == TShiftState{ssCtrl, ssShift}) {
        tree_.SetHorizontalOffset(tree_.HorizontalOffset() - way * tree_.ClientWidth());
    } else if (move.shift == TShiftState{ssShift}) {
        PageColumns(way);
    } else if (move.shift.Has(ssCtrl)) {
        tree_.SetVerticalOffset(tree_.VerticalOffset() - way * tree_.ClientHeight());
    } else {
        PageRows(way);
    }
}

void KeyNavigator::PageRows(Way way) {
    PLazyNode node = tree_.FocusedNode();
    if (node == nullptr) return tree_.MoveFocusTo(EndRow(way));
    int passed = 0;
    while (const PLazyNode next = NextRow(node, way)) {
        passed += tree_.NodeHeightOf(node);
        if (passed >= tree_.ClientHeight()) break;
        node = next;
    }
    tree_.MoveFocusTo(node);
}

void KeyNavigator::PageColumns(Way way) {
    TColumnIndex column = tree_.FocusedColumn();
    if (!Columns().ColumnIndexValid(column)) column = Columns().FirstVisibleColumn();
    if (column < 0) return;
    int passed = Columns().FixedAreaWidth();
    for (TColumnIndex next = NextColumn(column, way); next >= 0; next = NextColumn(column, way)) {
        passed += Columns()[column].Width();
        if (passed >= tree_.ClientWidth() || Columns()[next].Has(coFixed)) break;
        column = next;
    }
    tree_.ChangeFocusedColumn(column);
}

void KeyNavigator::GoToEnd(Way way, const Move& move, bool home) {
    TColumnIndex column = kNoColumn;
    if (tree_.Header().HasColumns()) {
        column = AllowedColumnFrom(EndColumn(way), Way(-way), tree_.FocusedNode());
        if (column < 0) return;
    }
    const bool grid = HasOption(toGridExtensions);
    if (move.shift == TShiftState{ssCtrl} && !grid) {
        Reveal(EndRow(way));
        // In either reading direction, an offset of 0 shows the end of the rows where Home's column lies.
        return tree_.SetHorizontalOffset(home ? 0 : -std::numeric_limits<int>::max());
    }
    // In a grid the two keys stay in the row.
    if (!grid || move.shift.Has(ssCtrl)) tree_.MoveFocusTo(EndRow(way));
    if (grid && !HasOption(toFullRowSelect)) tree_.ChangeFocusedColumn(column);
}

void KeyNavigator::Sideways(Way way, Move& move) {
    const PLazyNode node = tree_.FocusedNode();
    if (move.shift.Has(ssCtrl)) {
        const int step = way * Columns().AverageColumnWidth();
        tree_.SetHorizontalOffset(tree_.HorizontalOffset() + (tree_.UseRightToLeftAlignment() ? step : -step));
    } else if (HasOption(toExtendedFocus) && HasOption(toGridExtensions)) {
        const TColumnIndex column = NextColumn(tree_.FocusedColumn(), way);
        if (column >= 0) tree_.ChangeFocusedColumn(column);
    } else if (node == nullptr) {
        tree_.MoveFocusTo(EndRow(kBack));
    } else if (move.shift.Empty() && node->States.Has(nsHasChildren) &&
               node->States.Has(nsExpanded) == (way == kBack)) {
        tree_.ToggleExpansion(node);
    } else {
        way == kBack ? StepOut(node, move) : StepIn(node, move);
    }
}

void KeyNavigator::StepOut(PLazyNode node, Move& move) {
    if (!IsRow(node->Parent)) return;
    const NodeWatch parent = Watch(node->Parent);
    if (move.extends && node->PrevSibling != nullptr) {
        move.spans = true;
    } else if (move.extends && Retreats(node->Parent, kBack)) {
        tree_.RemoveNodeFromSelection(node);
    }
    if (parent) tree_.MoveFocusTo(parent.Get());
}

void KeyNavigator::StepIn(PLazyNode node, const Move& move) {
    const NodeWatch child = Watch(tree_.GetFirstVisibleChildNode(node));
    if (move.extends && Retreats(child.Get(), kForth)) tree_.RemoveNodeFromSelection(node);
    if (child) tree_.MoveFocusTo(child.Get());
}

void KeyNavigator::StepRow(Way way, const Move& move) {
    if (move.shift.Has(ssCtrl)) {
        return tree_.SetVerticalOffset(tree_.VerticalOffset() - way * static_cast<int>(tree_.DefaultNodeHeight()));
    }
    const NodeWatch target =
        Watch(tree_.FocusedNode() != nullptr ? NextRow(tree_.FocusedNode(), way) : EndRow(Way(-way)));
    if (!target) return;
    tree_.FinishEditing();
    if (move.extends && Retreats(tree_.FocusedNode(), way)) tree_.RemoveNodeFromSelection(tree_.FocusedNode());
    if (tree_.FocusedColumn() < 0) tree_.StoreFocusedColumn(tree_.Header().MainColumn());
    if (target) tree_.MoveFocusTo(target.Get());
}

}  // namespace reelpost::tree
