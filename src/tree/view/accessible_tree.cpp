#include "tree/view/accessible_tree.h"

#include <QAccessibleEvent>

#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/accessible_cell.h"
#include "tree/view/accessible_header_cell.h"

namespace reelpost::tree {

namespace {

class TableProvider : public IAccessibleObjectProvider {
public:
    std::unique_ptr<TreeAccessible> MakeAccessibleObject(TBaseLazyTree& tree) override {
        return std::make_unique<TreeAccessibleTable>(tree);
    }
};

}  // namespace

TreeAccessibleTable::TreeAccessibleTable(TBaseLazyTree& tree) : TreeAccessible(&tree, QAccessible::Tree) {}

TreeAccessibleTable::~TreeAccessibleTable() { ForgetCellsBeyond(0, 0); }

TBaseLazyTree* TreeAccessibleTable::Tree() const {
    auto* tree = static_cast<TBaseLazyTree*>(widget());
    return tree != nullptr && !tree->IsDestroying() ? tree : nullptr;
}

const std::vector<PLazyNode>& TreeAccessibleTable::Rows() const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr) {
        rows_.clear();
        row_of_node_.clear();
        rows_changes_.reset();
        return rows_;
    }
    // Every change to the rows marks them as changed before it is made, which is what keeps a listed node alive.
    if (rows_changes_ == tree->ShownRowsChanges() && rows_.size() == tree->VisibleCount()) return rows_;
    rows_.clear();
    row_of_node_.clear();
    for (PLazyNode node = tree->GetFirstVisibleNode(); node != nullptr; node = tree->GetNextVisibleNode(node)) {
        row_of_node_.emplace(node, static_cast<int>(rows_.size()));
        rows_.push_back(node);
    }
    // Read after the walk, which initialises the nodes it passes.
    rows_changes_ = tree->ShownRowsChanges();
    return rows_;
}

PLazyNode TreeAccessibleTable::NodeOfRow(int row) const {
    const std::vector<PLazyNode>& rows = Rows();
    return row >= 0 && row < std::ssize(rows) ? rows[row] : nullptr;
}

int TreeAccessibleTable::RowOfNode(PLazyNode node) const {
    if (node == nullptr) return -1;
    Rows();
    // Looked up as an address only: a node that has gone is never read.
    const auto found = row_of_node_.find(node);
    return found != row_of_node_.end() ? found->second : -1;
}

TColumnIndex TreeAccessibleTable::TreeColumn(int column) const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr || column < 0) return kInvalidColumn;
    if (!tree->Header().HasColumns()) return column == 0 ? kNoColumn : kInvalidColumn;
    const TColumnsArray visible = tree->Header().Columns().VisibleColumns();
    return column < std::ssize(visible) ? visible[column]->Index() : kInvalidColumn;
}

int TreeAccessibleTable::ColumnOfTreeColumn(TColumnIndex column) const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr) return -1;
    if (!tree->Header().HasColumns()) return 0;
    const TColumnsArray visible = tree->Header().Columns().VisibleColumns();
    const auto found = std::ranges::find(visible, column, &TLazyTreeColumn::Index);
    return found == visible.end() ? -1 : static_cast<int>(found - visible.begin());
}

QAccessibleInterface* TreeAccessibleTable::FocusedCell() const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr) return nullptr;
    const int row = RowOfNode(tree->FocusedNode());
    TColumnIndex column = tree->FocusedColumn();
    if (tree->Header().HasColumns() && !tree->Header().Columns().ColumnIndexValid(column))
        column = tree->Header().MainColumn();
    return cellAt(row, std::max(0, ColumnOfTreeColumn(column)));
}

bool TreeAccessibleTable::isValid() const { return Tree() != nullptr && TreeAccessible::isValid(); }

QAccessible::Role TreeAccessibleTable::role() const { return QAccessible::Tree; }

QString TreeAccessibleTable::text(QAccessible::Text kind) const {
    if (kind != QAccessible::Value) return TreeAccessible::text(kind);
    // What a screen reader says when the focus moves.
    const QAccessibleInterface* cell = FocusedCell();
    return cell != nullptr ? cell->text(QAccessible::Name) : QString();
}

int TreeAccessibleTable::childCount() const { return rowCount() * columnCount(); }

QAccessibleInterface* TreeAccessibleTable::child(int index) const {
    const int columns = columnCount();
    return index < 0 || columns == 0 ? nullptr : cellAt(index / columns, index % columns);
}

int TreeAccessibleTable::indexOfChild(const QAccessibleInterface* child) const {
    auto* cell = child != nullptr ? dynamic_cast<const TreeAccessibleCell*>(child) : nullptr;
    if (cell == nullptr || !cell->isValid() || cell->table() != this) return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface* TreeAccessibleTable::childAt(int x, int y) const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr) return nullptr;
    const TPoint point = tree->ScreenToClient({x, y});
    if (!tree->ClientRect().Contains(point)) return nullptr;
    const TTreeHitInfo hit = tree->HitTestAt(point);
    return cellAt(RowOfNode(hit.HitNode), ColumnOfTreeColumn(hit.HitColumn));
}

QAccessibleInterface* TreeAccessibleTable::focusChild() const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr || !tree->hasFocus()) return TreeAccessible::focusChild();
    return FocusedCell();
}

void* TreeAccessibleTable::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return TreeAccessible::interface_cast(type);
}

QAccessibleInterface* TreeAccessibleTable::cellAt(int row, int column) const {
    TBaseLazyTree* tree = Tree();
    const int rows = rowCount(), columns = columnCount();
    // Places only go when the table shrinks.
    if (rows < known_rows_ || columns < known_columns_) ForgetCellsBeyond(rows, columns);
    known_rows_ = rows;
    known_columns_ = columns;
    if (tree == nullptr || row < 0 || column < 0 || row >= rows || column >= columns) return nullptr;
    auto [place, made] = cells_.try_emplace({row, column});
    QAccessibleInterface* cell = made ? nullptr : QAccessible::accessibleInterface(place->second);
    if (cell == nullptr) {
        cell = new TreeAccessibleCell(*tree, row, column);
        place->second = QAccessible::registerAccessibleInterface(cell);
    }
    return cell;
}

QAccessibleInterface* TreeAccessibleTable::HeaderCell(int column) const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr || !tree->Header().Has(hoVisible) || TreeColumn(column) < 0) return nullptr;
    auto [place, made] = headers_.try_emplace(column);
    QAccessibleInterface* header = made ? nullptr : QAccessible::accessibleInterface(place->second);
    if (header == nullptr) {
        header = new TreeAccessibleHeaderCell(*tree, column);
        place->second = QAccessible::registerAccessibleInterface(header);
    }
    return header;
}

void TreeAccessibleTable::ForgetCellsBeyond(int rows, int columns) const {
    const auto forget = [](QAccessible::Id id) {
        if (QAccessible::accessibleInterface(id) != nullptr) QAccessible::deleteAccessibleInterface(id);
    };
    for (auto place = cells_.begin(); place != cells_.end();) {
        if (place->first.first < rows && place->first.second < columns) {
            ++place;
            continue;
        }
        forget(place->second);
        place = cells_.erase(place);
    }
    for (auto place = headers_.lower_bound(columns); place != headers_.end(); place = headers_.erase(place))
        forget(place->second);
}

int TreeAccessibleTable::selectedCellCount() const { return selectedRowCount() * columnCount(); }

QList<QAccessibleInterface*> TreeAccessibleTable::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const int columns = columnCount();
    for (int row : selectedRows()) {
        for (int column = 0; column < columns; ++column) cells.append(cellAt(row, column));
    }
    return cells;
}

QString TreeAccessibleTable::columnDescription(int column) const {
    const TColumnIndex index = TreeColumn(column);
    if (index < 0) return {};
    return QString::fromStdU16String(Tree()->Header().Columns()[index].Text());
}

int TreeAccessibleTable::selectedRowCount() const { return static_cast<int>(selectedRows().size()); }

int TreeAccessibleTable::columnCount() const {
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr) return 0;
    if (!tree->Header().HasColumns()) return 1;
    return static_cast<int>(tree->Header().Columns().VisibleColumns().size());
}

int TreeAccessibleTable::rowCount() const {
    TBaseLazyTree* tree = Tree();
    return tree != nullptr ? static_cast<int>(tree->VisibleCount()) : 0;
}

QList<int> TreeAccessibleTable::selectedRows() const {
    QList<int> selected;
    TBaseLazyTree* tree = Tree();
    if (tree == nullptr || tree->SelectedCount() == 0) return selected;
    const std::vector<PLazyNode>& rows = Rows();
    for (int row = 0; row < std::ssize(rows); ++row) {
        if (rows[row]->States.Has(nsSelected)) selected.append(row);
    }
    return selected;
}

bool TreeAccessibleTable::isRowSelected(int row) const {
    const PLazyNode node = NodeOfRow(row);
    return node != nullptr && node->States.Has(nsSelected);
}

bool TreeAccessibleTable::selectRow(int row) {
    const PLazyNode node = NodeOfRow(row);
    if (node == nullptr) return false;
    TBaseLazyTree& tree = *Tree();
    if (!tree.TreeOptions().SelectionOptions().Has(toMultiSelect)) tree.UnselectAll();
    tree.SetNodeSelected(node, true);
    return node->States.Has(nsSelected);
}

bool TreeAccessibleTable::unselectRow(int row) {
    const PLazyNode node = NodeOfRow(row);
    if (node == nullptr) return false;
    Tree()->SetNodeSelected(node, false);
    return !node->States.Has(nsSelected);
}

void TreeAccessibleTable::modelChange(QAccessibleTableModelChangeEvent*) {
    // A cell is a place, which follows whatever lies there; only the places that have gone go, so that the cell just
    // announced stays valid.
    ForgetCellsBeyond(rowCount(), columnCount());
}

void InstallTableAccessibility() {
    auto& providers = AccessibilityFactoryInstance().Providers;
    if (providers.empty()) providers.push_back(std::make_shared<TableProvider>());
}

}  // namespace reelpost::tree
