#include "tree/view/accessible_cell.h"

#include <QWidget>

#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/accessible_tree.h"

namespace reelpost::tree {

TreeAccessibleCell::TreeAccessibleCell(TBaseLazyTree& tree, int row, int column)
    : TreeAccessibleLeafCell(tree, column), row_(row) {}

PLazyNode TreeAccessibleCell::Node() const {
    const TreeAccessibleTable* table = Table();
    return table != nullptr && column_ < table->columnCount() ? table->NodeOfRow(row_) : nullptr;
}

bool TreeAccessibleCell::isValid() const { return Node() != nullptr; }

QString TreeAccessibleCell::text(QAccessible::Text kind) const {
    const PLazyNode node = Node();
    if (node == nullptr || kind != QAccessible::Name) return {};
    return QString::fromStdU16String(tree_->GetCellTextInfo(node, Table()->TreeColumn(column_)).Text);
}

QRect TreeAccessibleCell::rect() const {
    const PLazyNode node = Node();
    if (node == nullptr) return {};
    const TRect cell = tree_->GetCellRect(node, Table()->TreeColumn(column_), false);
    if (cell.IsEmpty()) return {};
    return ToQRect(cell).translated(ToQPoint(tree_->ClientToScreen({})));
}

QAccessible::Role TreeAccessibleCell::role() const {
    const TreeAccessibleTable* table = Table();
    const bool main = table == nullptr || table->TreeColumn(column_) == tree_->Header().MainColumn();
    return main ? QAccessible::TreeItem : QAccessible::Cell;
}

QAccessible::State TreeAccessibleCell::state() const {
    QAccessible::State state;
    const PLazyNode node = Node();
    if (node == nullptr) {
        state.invalid = true;
        return state;
    }
    const TreeAccessibleTable& table = *Table();
    state.selectable = state.focusable = true;
    state.selected = node->States.Has(nsSelected);
    state.focused = tree_->hasFocus() && table.FocusedCell() == this;
    state.disabled = node->States.Has(nsDisabled) || !tree_->isEnabled();
    state.offscreen = state.invisible = rect().isEmpty();
    if (role() == QAccessible::TreeItem) {
        if (node->States.Has(nsHasChildren)) {
            state.expandable = true;
            state.expanded = node->States.Has(nsExpanded);
            state.collapsed = !state.expanded;
        }
        if (node->CheckType != ctNone) {
            state.checkable = true;
            state.checked = node->CheckState == csCheckedNormal || node->CheckState == csCheckedPressed;
            state.checkStateMixed = node->CheckState == csMixedNormal || node->CheckState == csMixedPressed;
        }
    }
    return state;
}

QList<QAccessibleInterface*> TreeAccessibleCell::columnHeaderCells() const {
    const TreeAccessibleTable* table = Table();
    QAccessibleInterface* header = table != nullptr && isValid() ? table->HeaderCell(column_) : nullptr;
    return header != nullptr ? QList{header} : QList<QAccessibleInterface*>{};
}

bool TreeAccessibleCell::isSelected() const {
    const PLazyNode node = Node();
    return node != nullptr && node->States.Has(nsSelected);
}

}  // namespace reelpost::tree
