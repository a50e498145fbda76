#pragma once

#include "tree/view/accessible_leaf_cell.h"

namespace reelpost::tree {

/// The header of an accessible column, by its place, which a screen reader reads out beside each of its cells.
/// It is valid while the tree shows its header and has that many columns.
class TreeAccessibleHeaderCell : public TreeAccessibleLeafCell {
public:
    TreeAccessibleHeaderCell(TBaseLazyTree& tree, int column);

    // QAccessibleInterface
    bool isValid() const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    int rowIndex() const override { return -1; }
};

}  // namespace reelpost::tree
