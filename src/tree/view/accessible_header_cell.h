#pragma once

#include <QAccessibleTableCellInterface>
#include <QPointer>

namespace reelpost::tree {

class TBaseLazyTree;
class TreeAccessibleTable;

/// The header of an accessible column, by its place, which a screen reader reads out beside each of its cells.
/// It is valid while the tree shows its header and has that many columns.
class TreeAccessibleHeaderCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TreeAccessibleHeaderCell(TBaseLazyTree& tree, int column);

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
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    TreeAccessibleTable* Table() const;

    QPointer<TBaseLazyTree> tree_;
    int column_;
};

}  // namespace reelpost::tree
