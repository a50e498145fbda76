#include "tree/view/accessible_header_cell.h"

#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/accessible_tree.h"

namespace reelpost::tree {

TreeAccessibleHeaderCell::TreeAccessibleHeaderCell(TBaseLazyTree& tree, int column)
    : TreeAccessibleLeafCell(tree, column) {}

bool TreeAccessibleHeaderCell::isValid() const {
    const TreeAccessibleTable* table = Table();
    return table != nullptr && tree_->Header().Has(hoVisible) && table->TreeColumn(column_) >= 0;
}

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

}  // namespace reelpost::tree
