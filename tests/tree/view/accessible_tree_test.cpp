#include "tree/view/accessible_tree.h"

#include "platform/base/scope_exit.h"
#include "shown_tree.h"

namespace reelpost::tree {
namespace {

/// What Qt would hand to a screen reader: each event, and what it is about.
std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> heard;

}  // namespace
}  // namespace reelpost::tree

// Qt drops every event while no screen reader listens, so this takes the place of its function.
void QAccessible::updateAccessibility(QAccessibleEvent* event) {
    reelpost::tree::heard.emplace_back(event->type(), event->accessibleInterface());
}

namespace reelpost::tree {
namespace {

/// The tables, for the trees of one test.
struct TableProviders {
    TableProviders() {
        AccessibilityFactoryInstance().Providers.clear();
        InstallTableAccessibility();
    }
    ~TableProviders() { AccessibilityFactoryInstance().Providers.clear(); }
};

QString NameOf(QAccessibleInterface* cell) { return cell != nullptr ? cell->text(QAccessible::Name) : "(none)"; }

TEST(TableAccessibility, ShowsTheRowsOnShowAndTheirCells) {
    const TableProviders providers;
    SampleTree tree({100, 120}, 5);
    tree.Columns()[0].SetText(u"Name");
    tree.Columns()[1].SetText(u"Value");
    tree.Show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTableInterface* table = accessible->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Tree);
    EXPECT_EQ(std::tuple(table->rowCount(), table->columnCount(), accessible->childCount()), std::tuple(5, 2, 10));
    EXPECT_EQ(table->columnDescription(1), "Value");

    QAccessibleInterface* cell = table->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell, table->cellAt(1, 1));
    EXPECT_EQ(cell, accessible->child(3));
    EXPECT_EQ(accessible->indexOfChild(cell), 3);
    EXPECT_EQ(cell->parent(), accessible);
    EXPECT_EQ(NameOf(cell), "Cell 1/1");
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(std::pair(cell->tableCellInterface()->rowIndex(), cell->tableCellInterface()->columnIndex()),
              std::pair(1, 1));
    EXPECT_EQ(table->cellAt(5, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 2), nullptr);

    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(NameOf(headers[0]), "Value");
    EXPECT_EQ(headers[0]->parent(), accessible);
    // Above its cells, as wide as they are.
    EXPECT_EQ(headers[0]->rect().left(), cell->rect().left());
    EXPECT_LE(headers[0]->rect().bottom(), cell->rect().top());
    EXPECT_TRUE(headers[0]->rect().height() > 0);

    const QRect place = cell->rect();
    EXPECT_TRUE(QRect(tree.mapToGlobal(QPoint()), tree.size()).contains(place)) << place.x() << "," << place.y();
    EXPECT_EQ(accessible->childAt(place.center().x(), place.center().y()), cell);

    QAccessibleInterface* parent_row = table->cellAt(0, 0);
    EXPECT_EQ(parent_row->role(), QAccessible::TreeItem);
    EXPECT_TRUE(parent_row->state().expandable && parent_row->state().collapsed);
    tree.ToggleExpansion(tree.Row(0));
    EXPECT_TRUE(parent_row->state().expanded);
    EXPECT_EQ(table->rowCount(), 8);
    // The places stay; what lies in them follows the tree.
    EXPECT_EQ(NameOf(cell), "Cell 0/1");
    EXPECT_EQ(NameOf(table->cellAt(4, 0)), "Cell 1/0");
    ASSERT_NE(table->cellAt(7, 1), nullptr);
    const QAccessible::Id last = QAccessible::uniqueId(table->cellAt(7, 1));
    tree.ToggleExpansion(tree.Row(0));
    // Gone, or at least no longer valid, to whoever kept it by its id.
    const QAccessibleInterface* gone = QAccessible::accessibleInterface(last);
    EXPECT_TRUE(gone == nullptr || !gone->isValid());
    EXPECT_EQ(table->cellAt(7, 1), nullptr);

    SampleTree plain({}, 3);
    QAccessibleTableInterface* list = QAccessible::queryAccessibleInterface(&plain)->tableInterface();
    EXPECT_EQ(std::pair(list->rowCount(), list->columnCount()), std::pair(3, 1));
    EXPECT_EQ(NameOf(list->cellAt(2, 0)), "Cell 2/-1");
    EXPECT_TRUE(list->cellAt(2, 0)->tableCellInterface()->columnHeaderCells().isEmpty());
}

TEST(TableAccessibility, FollowsAndChangesTheSelectionAndTellsWhereTheFocusIs) {
    const TableProviders providers;
    SampleTree tree({100, 120}, 6);
    tree.Show();
    tree.activateWindow();
    tree.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tree);
    QAccessibleTableInterface* table = accessible->tableInterface();

    tree.SetNodeSelected(tree.Row(2), true);
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_TRUE(table->isRowSelected(2));
    EXPECT_EQ(table->selectedCellCount(), 2);
    EXPECT_TRUE(table->cellAt(2, 1)->state().selected);
    EXPECT_TRUE(table->cellAt(2, 0)->tableCellInterface()->isSelected());

    // A tree that selects one node at a time keeps to it.
    EXPECT_TRUE(table->selectRow(4));
    EXPECT_EQ(table->selectedRows(), QList<int>{4});
    EXPECT_TRUE(table->unselectRow(4));
    EXPECT_EQ(table->selectedRowCount(), 0);
    tree.Include({toMultiSelect});
    table->selectRow(1);
    table->selectRow(3);
    EXPECT_EQ(table->selectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(NameOf(table->selectedCells().value(2)), "Cell 3/0");

    heard.clear();
    tree.MoveFocusTo(tree.Row(5));
    QAccessibleInterface* focused = table->cellAt(5, 0);
    EXPECT_EQ(accessible->focusChild(), focused);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_FALSE(table->cellAt(4, 0)->state().focused);
    EXPECT_THAT(heard, testing::Contains(std::pair(QAccessible::Focus, focused)));
    EXPECT_THAT(heard, testing::Contains(std::pair(QAccessible::Selection, focused)));
    EXPECT_EQ(accessible->text(QAccessible::Value), "Cell 5/0");
}

TEST(TableAccessibility, TellsOfExpansionAndChecksAboutTheNodesCell) {
    const TableProviders providers;
    SampleTree tree({100, 120}, 6);
    tree.Header().SetMainColumn(1);
    tree.Include(TTreeMiscOptions{toCheckSupport});
    tree.Show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tree);
    QAccessibleTableInterface* table = accessible->tableInterface();
    // The first request makes the tree's object, the second the one that switches the announcements on.
    QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(tree.ItemAccessible(), nullptr);

    heard.clear();
    tree.ToggleExpansion(tree.Row(3));
    EXPECT_THAT(heard, testing::Contains(std::pair(QAccessible::StateChanged, table->cellAt(3, 1))));
    EXPECT_THAT(heard, testing::Contains(std::pair(QAccessible::TableModelChanged, accessible)));

    heard.clear();
    PLazyNode node = tree.Row(5);
    node->CheckType = ctCheckBox;
    tree.SetNodeCheckState(node, csCheckedNormal);
    EXPECT_THAT(heard, testing::ElementsAre(std::pair(QAccessible::StateChanged, table->cellAt(5, 1))));
    EXPECT_TRUE(table->cellAt(5, 1)->state().checked);
}

TEST(TableAccessibility, KnowsTheRowsOfALargeTreeAfterEachChange) {
    const TableProviders providers;
    SampleTree tree({100, 120}, 30000);
    auto& table = dynamic_cast<TreeAccessibleTable&>(*QAccessible::queryAccessibleInterface(&tree));

    for (int i = 0; i < table.childCount(); ++i) ASSERT_EQ(NameOf(table.child(i)).isEmpty(), false) << i;

    const auto rows_match = [&] {
        for (int row = 0; row < 8; ++row) {
            if (table.NodeOfRow(row) != tree.Row(row) || table.RowOfNode(tree.Row(row)) != row) return false;
        }
        return table.rowCount() == static_cast<int>(tree.VisibleCount());
    };
    tree.ToggleExpansion(tree.Row(0));
    EXPECT_TRUE(rows_match());
    PLazyNode removed = tree.Row(2);
    tree.RemoveNode(removed);
    EXPECT_TRUE(rows_match());
    EXPECT_EQ(table.RowOfNode(removed), -1);
    tree.SortTree(0, sdDescending);
    EXPECT_TRUE(rows_match());
    EXPECT_EQ(NameOf(table.cellAt(0, 0)), NameOf(table.child(0)));
}

}  // namespace
}  // namespace reelpost::tree
