#include "tree/input/key_input.h"

#include "tree/input/tree_input.h"
#include "tree/model/node_relations.h"

namespace reelpost::tree {

namespace {

bool Types(const KeyStroke& stroke) {
    // Qt numbers the keys for characters first, and those that compose one after the function keys.
    const bool is_character = stroke.Key < Qt::Key_Escape || stroke.Key >= Qt::Key_Multi_key;
    return is_character && !stroke.Shift.HasAny({ssAlt, ssCtrl});
}

}  // namespace

bool KeyInput::KeyDown(KeyStroke stroke) {
    if (stroke.Key == Qt::Key_Tab && !tree_.WantTabs) return false;
    character_used_ = false;
    Leave({tsIncrementalSearchPending});
    const bool has_character = Types(stroke) || stroke.Key == Qt::Key_Backspace;
    tree_.Fire(tree_.OnKeyDown, stroke);
    // Keys that an editor leaves unused come here too; they are not the tree's.
    if (tree_.IsEditingNode() && !tree_.hasFocus() && Types(stroke)) return false;

    bool used = true;
    if (tree_.DoKeyAction(stroke)) {
        if (stroke.Key != Qt::Key_Space) input_.check.Release(tsKeyCheckPending, /*apply=*/false);
        used = input_.navigator.Navigate(stroke) || RunCommand(stroke);
        if (!used && Types(stroke)) Enter({tsIncrementalSearchPending});
    }
    // The character arrives only for a key that counts as unused.
    character_used_ = used && has_character;
    return used && !has_character;
}

bool KeyInput::KeyUp(const KeyStroke& stroke) {
    tree_.Fire(tree_.OnKeyUp, stroke);
    if (stroke.Key != Qt::Key_Space || !InState(tsKeyCheckPending)) return false;
    input_.check.Release(tsKeyCheckPending, input_.check.Node() == tree_.FocusedNode());
    return true;
}

bool KeyInput::KeyPress(char16_t character) {
    bool used = std::exchange(character_used_, false);
    if (InState(tsIncrementalSearchPending)) {
        const ScopeExit done([&] { Leave({tsIncrementalSearchPending}); });
        tree_.IncrementalSearchKey(character);
        used |= tree_.IncrementalSearch() != isNone;
    }
    tree_.Fire(tree_.OnKeyPress, character);
    return used;
}

bool KeyInput::RunCommand(const KeyStroke& stroke) {
    const PLazyNode node = tree_.FocusedNode();
    switch (stroke.Key) {
        case Qt::Key_Escape: return Escape();
        case Qt::Key_Menu: return ShowMenu();
        case Qt::Key_F1: return ShowHelp();
        case Qt::Key_F2:
            if (!stroke.Shift.Empty() || node == nullptr || !tree_.IsCellEditable(node, tree_.FocusedColumn()))
                return false;
            input_.editor.BeginIn(tree_.FocusedColumn());
            return true;
        case Qt::Key_Space:
            if (!HasOption(toCheckSupport) || node == nullptr || node->CheckType == ctNone) return false;
            input_.check.Press(node, tsKeyCheckPending);
            return true;
        case Qt::Key_1:
        case Qt::Key_A:
            if (!stroke.Shift.Has(ssCtrl) || (stroke.Key == Qt::Key_1 && !stroke.OnKeypad)) return false;
            tree_.SelectAllNodes(/*visible_only=*/true);
            return true;
        default: return !InState(tsIncrementalSearching) && ExpandOrCollapse(stroke);
    }
}

bool KeyInput::ExpandOrCollapse(const KeyStroke& stroke) {
    const PLazyNode node = tree_.FocusedNode();
    const bool expand = stroke.Key == Qt::Key_Plus || stroke.Key == Qt::Key_Asterisk;
    const auto all_below = [&](PLazyNode top) { expand ? tree_.ExpandAll(top) : tree_.CollapseAll(top); };
    switch (stroke.Key) {
        case Qt::Key_Asterisk:
        case Qt::Key_Slash:
            if (node != nullptr) all_below(node);
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            if (stroke.Shift.HasAll({ssCtrl, ssShift})) {
                all_below(nullptr);
            } else if (stroke.Shift.Has(ssCtrl)) {
                expand ? tree_.Header().FitColumnsToContent() : tree_.Header().RestoreColumnWidths();
            } else if (node != nullptr && node->States.Has(nsExpanded) != expand) {
                tree_.ToggleExpansion(node);
            }
            return true;
        default: return false;
    }
}

bool KeyInput::Escape() {
    if (InAny(kBandStates)) {
        input_.band.Drop();
        return true;
    }
    return tree_.IsEditingNode() && tree_.AbortEditing();
}

bool KeyInput::ShowMenu() {
    Leave({tsPopupMenuShown});
    TPoint point;
    if (const PLazyNode node = tree_.FocusedNode()) {
        const TColumnIndex column = tree_.FocusedColumn();
        const TRect text = tree_.GetCellRect(node, column, /*text_only=*/true);
        const int width =
            std::min(tree_.MeasureNodeWidth(node, column, nullptr), Columns().ColumnBounds(column).Width());
        point = {text.Left + width / 2, (text.Top + text.Bottom) / 2};
        tree_.ShowNodePopupMenu(node, column, point);
    }
    input_.mouse.ShowContextMenu(point);
    return true;
}

bool KeyInput::ShowHelp() {
    if (!tree_.OnGetHelpContext) return false;
    int context = 0;
    for (PLazyNode node = tree_.FocusedNode(); IsRow(node) && context == 0; node = node->Parent) {
        tree_.Fire(tree_.OnGetHelpContext, node, 0, context);
    }
    for (const QObject* control = &tree_; control != nullptr && context == 0; control = control->parent()) {
        context = control->property(TBaseLazyTree::kHelpContext).toInt();
    }
    if (context != 0) tree_.Fire(tree_.OnShowHelp, context);
    return context != 0;
}

}  // namespace reelpost::tree
