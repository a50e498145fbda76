#pragma once

#include <QAccessibleTableInterface>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tree/model/column_index.h"
#include "tree/model/lazy_node.h"
#include "tree/transfer/accessibility_factory.h"

namespace reelpost::tree {

/// What screen readers see of a tree: a table whose rows are the rows on show, in order, and whose columns are the
/// visible columns in the order they are shown (one column for a tree without columns). Its children are the cells,
/// row by row.
class TreeAccessibleTable : public TreeAccessible, public QAccessibleTableInterface {
public:
    explicit TreeAccessibleTable(TBaseLazyTree& tree);
    ~TreeAccessibleTable() override;

    TBaseLazyTree* Tree() const;
    /// The node of a row, or null past the last.
    PLazyNode NodeOfRow(int row) const;
    /// -1 for a node that is not on show.
    int RowOfNode(PLazyNode node) const;
    /// The tree's index of an accessible column, or `kInvalidColumn`.
    TColumnIndex TreeColumn(int column) const;
    int ColumnOfTreeColumn(TColumnIndex column) const;
    /// The cell that has the focus, or null.
    QAccessibleInterface* FocusedCell() const;
    /// The header of a column, or null while the tree shows none.
    QAccessibleInterface* HeaderCell(int column) const;

    // QAccessibleInterface
    bool isValid() const override;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    /// The rows on show in order, listed again only after they may have changed, so that a screen reader that walks
    /// a large tree cell by cell does not walk the tree for each.
    const std::vector<PLazyNode>& Rows() const;
    /// Cells are made on demand and kept, one per place, for as long as their place exists.
    void ForgetCellsBeyond(int rows, int columns) const;

    mutable std::vector<PLazyNode> rows_;
    mutable std::unordered_map<PLazyNode, int> row_of_node_;
    mutable std::optional<uint64_t> rows_changes_;
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
    mutable std::map<int, QAccessible::Id> headers_;
    mutable int known_rows_ = 0;
    mutable int known_columns_ = 0;
};

/// Makes screen readers see the rows and cells of every tree from now on.
void InstallTableAccessibility();

}  // namespace reelpost::tree
