#pragma once

#include <QAccessibleTableCellInterface>
#include <QPointer>

#include "tree/model/column_index.h"
#include "tree/model/lazy_node.h"

namespace reelpost::tree {

class TBaseLazyTree;
class TreeAccessibleTable;

/// One cell of a tree, by its place: the row on show and the accessible column. It follows whatever node comes to
/// lie there, and is no longer valid once the place is gone.
class TreeAccessibleCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TreeAccessibleCell(TBaseLazyTree& tree, int row, int column);

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    /// The tree's own object, while the tree lives.
    TreeAccessibleTable* Table() const;
    PLazyNode Node() const;

    QPointer<TBaseLazyTree> tree_;
    int row_;
    int column_;
};

}  // namespace reelpost::tree
