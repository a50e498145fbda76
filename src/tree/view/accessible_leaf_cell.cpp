#include "tree/view/accessible_leaf_cell.h"

#include "tree/base_lazy_tree.h"
#include "tree/view/accessible_tree.h"

namespace reelpost::tree {

TreeAccessibleLeafCell::TreeAccessibleLeafCell(TBaseLazyTree& tree, int column) : tree_(&tree), column_(column) {}

TreeAccessibleTable* TreeAccessibleLeafCell::Table() const {
    if (tree_ == nullptr || tree_->IsDestroying()) return nullptr;
    return dynamic_cast<TreeAccessibleTable*>(QAccessible::queryAccessibleInterface(tree_.data()));
}

QWindow* TreeAccessibleLeafCell::window() const {
    const TreeAccessibleTable* table = Table();
    return table != nullptr ? table->window() : nullptr;
}

QAccessibleInterface* TreeAccessibleLeafCell::parent() const { return Table(); }

QAccessibleInterface* TreeAccessibleLeafCell::table() const { return Table(); }

void* TreeAccessibleLeafCell::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
}

}  // namespace reelpost::tree
