#include "tree/view/accessible_header_cell.h"

#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/accessible_tree.h"

namespace reelpost::tree {

TreeAccessibleHeaderCell::TreeAccessibleHeaderCell(TBaseLazyTree& tree, int column) : tree_(&tree), column_(column) {}

TreeAccessibleTable* TreeAccessibleHeaderCell::Table() const {
    if (tree_ == nullptr || tree_->IsDestroying()) return nullptr;
    return dynamic_cast<TreeAccessibleTable*>(QAccessible::queryAccessibleInterface(tree_.data()));
}

bool TreeAccessibleHeaderCell::isValid() const {
    const TreeAccessibleTable* table = Table();
    return table != nullptr && tree_->Header().Has(hoVisible) && table->TreeColumn(column_) >= 0;
}

QWindow* TreeAccessibleHeaderCell::window() const {
    const TreeAccessibleTable* table = Table();
    return table != nullptr ? table->window() : nullptr;
}

QAccessibleInterface* TreeAccessibleHeaderCell::parent() const { return Table(); }

QAccessibleInterface* TreeAccessibleHeaderCell::table() const { return Table(); }

QString TreeAccessibleHeaderCell::text(QAccessible::Text kind) const {
    if (kind != QAccessible::Name || !isValid()) return {};
    return Table()->columnDescription(column_);
}

QRect TreeAccessibleHeaderCell::rect() const {
    if (!isValid()) return {};
    const TLazyTreeColumn& column = tree_->Header().Columns()[Table()->TreeColumn(column_)];
    const int offset = column.Has(coFixed) ? 0 : -tree_->EffectiveHorizontalOffset();
    const QRect button = ToQRect(column.HeaderRect().Moved(tree_->ColumnsOrigin() + offset, 0));
    return button.translated(tree_->Header().Window().mapToGlobal(QPoint()));
}

QAccessible::State TreeAccessibleHeaderCell::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    state.disabled = !state.invalid && !tree_->isEnabled();
    return state;
}

void* TreeAccessibleHeaderCell::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
}

}  // namespace reelpost::tree
