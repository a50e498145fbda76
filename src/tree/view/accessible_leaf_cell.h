#pragma once

#include <QAccessibleTableCellInterface>
#include <QPointer>

namespace reelpost::tree {

class TBaseLazyTree;
class TreeAccessibleTable;

/// What the tree's accessible cells and column headers share: a place in the tree's accessible table, with no
/// object or children of its own, whose parent and table are the tree's accessible object.
class TreeAccessibleLeafCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // QAccessibleInterface
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

protected:
    TreeAccessibleLeafCell(TBaseLazyTree& tree, int column);

    /// The tree's own accessible object, while the tree lives.
    TreeAccessibleTable* Table() const;

    QPointer<TBaseLazyTree> tree_;
    int column_;
};

}  // namespace reelpost::tree
