#pragma once

#include "tree/model/column_index.h"
#include "tree/model/lazy_node.h"
#include "tree/view/accessible_leaf_cell.h"

namespace reelpost::tree {

/// One cell of a tree, by its place: the row on show and the accessible column. It follows whatever node comes to
/// lie there, and is no longer valid once the place is gone.
class TreeAccessibleCell : public TreeAccessibleLeafCell {
public:
    TreeAccessibleCell(TBaseLazyTree& tree, int row, int column);

    // QAccessibleInterface
    bool isValid() const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    int rowIndex() const override { return row_; }

private:
    PLazyNode Node() const;

    int row_;
};

}  // namespace reelpost::tree
