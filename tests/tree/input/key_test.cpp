#include "driven_tree.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

TEST(TreeKeys, MoveTheFocusAndTheSelection) {
    DrivenTree tree(toMultiSelect);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers keys;
        int focused;
        std::vector<int> selected;
    } steps[] = {
        {Qt::Key_Down, {}, 0, {0}},
        {Qt::Key_Down, {}, 1, {1}},
        {Qt::Key_Right, {}, 1, {1}},
        {Qt::Key_Right, {}, 2, {2}},
        {Qt::Key_Down, Qt::ShiftModifier, 3, {2, 3}},
        {Qt::Key_Down, Qt::ShiftModifier, 4, {2, 3, 4}},
        {Qt::Key_Up, Qt::ShiftModifier, 3, {2, 3}},
        {Qt::Key_Home, Qt::ShiftModifier, 0, {0, 1, 2}},
        {Qt::Key_End, Qt::ControlModifier, 0, {0, 1, 2}},
        {Qt::Key_End, {}, 41, {41}},
        {Qt::Key_Home, {}, 0, {0}},
        {Qt::Key_Down, {}, 1, {1}},
        {Qt::Key_Down, {}, 2, {2}},
        {Qt::Key_Left, {}, 1, {1}},
        {Qt::Key_Left, {}, 1, {1}},
        {Qt::Key_End, {}, 39, {39}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(&step - steps);
        tree.Key(step.key, step.keys);
        ASSERT_EQ(tree.Focused(), step.focused);
        ASSERT_EQ(tree.Selected(), step.selected);
    }
    tree.Key(Qt::Key_PageUp);
    EXPECT_EQ(tree.Focused(), 39 - (tree.ClientHeight() - 1) / 18);
    tree.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(tree.SelectedCount(), 40);
}

TEST(TreeKeys, CtrlHomeAndEndScrollToTheEndsOfTheirColumns) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        DrivenTree tree;
        tree.AddColumns(6, 100);
        tree.SetBiDiMode(mode);
        tree.MoveFocusTo(tree.Row(3));
        const int right_end = tree.ScrollRange().Width - tree.ClientWidth();
        // Home goes to the last column in right-to-left mode, and End to the first.
        const auto [home, end] = mode == bdLeftToRight ? std::pair(0, right_end) : std::pair(right_end, 0);
        tree.Key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(tree.EffectiveHorizontalOffset(), end) << mode;
        tree.Key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(tree.EffectiveHorizontalOffset(), home) << mode;
        EXPECT_EQ(tree.Focused(), 3);
    }
}

TEST(TreeKeys, TabWalksTheCellsThatMayHaveTheFocus) {
    DrivenTree tree(toExtendedFocus);
    tree.AddColumns(3, 80);
    tree.WantTabs = true;
    tree.FocusCell(tree.Row(0), 0);
    tree.OnFocusChanging = [](auto&, PLazyNode, PLazyNode, TColumnIndex, TColumnIndex to, bool& allowed) {
        allowed = to != 1;
    };
    const auto cell = [&] { return std::pair(tree.Focused(), tree.FocusedColumn()); };
    tree.Key(Qt::Key_Tab);
    EXPECT_EQ(cell(), std::pair(0, 2));
    tree.Key(Qt::Key_Tab);
    EXPECT_EQ(cell(), std::pair(1, 0));
    tree.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cell(), std::pair(0, 2));
}

TEST(TreeKeys, TheApplicationMayReplaceOrSuppressAKey) {
    DrivenTree tree;
    tree.MoveFocusTo(tree.Row(1));
    tree.OnKeyAction = [](auto&, KeyStroke& stroke, bool& do_default) {
        do_default = stroke.Key != Qt::Key_Down;
        if (stroke.Key == Qt::Key_F5) stroke.Key = Qt::Key_Plus;
    };
    tree.Key(Qt::Key_Down);
    tree.Key(Qt::Key_F5);
    EXPECT_EQ(tree.VisibleCount(), 42);
    tree.Type("-");
    EXPECT_EQ(tree.VisibleCount(), 40);
}

TEST(TreeKeys, SpaceChecksOnReleaseUnlessTheFocusMoved) {
    DrivenTree tree(toCheckSupport);
    const PLazyNode node = tree.Row(0);
    node->CheckType = ctCheckBox;
    tree.MoveFocusTo(node);
    QTest::keyPress(&tree, Qt::Key_Space);
    EXPECT_EQ(node->CheckState, csUncheckedPressed);
    tree.MoveFocusTo(tree.Row(1));
    QTest::keyRelease(&tree, Qt::Key_Space);
    EXPECT_EQ(node->CheckState, csUncheckedNormal);
    tree.MoveFocusTo(node);
    tree.Key(Qt::Key_Space);
    EXPECT_EQ(node->CheckState, csCheckedNormal);
}

TEST(TreeSearch, GrowsShrinksCyclesAndEndsWithoutAMatch) {
    const std::pair<const char*, int> cases[] = {{"z", -1},  {"b", 1},   {"ba", 2},    {"bb", 2},
                                                 {"bbb", 4}, {"bea", 5}, {"bea\b", 1}, {"bza", 2}};
    for (const auto& [keys, row] : cases) {
        DrivenTree tree;
        tree.SetIncrementalSearch(isVisibleOnly);
        tree.IncrementalSearchTimeout = kPatience;
        tree.Type(keys);
        EXPECT_EQ(tree.Focused(), row) << keys;
    }
}

TEST(TreeSearch, StartsAfreshAfterAPause) {
    DrivenTree tree;
    tree.SetIncrementalSearch(isAll);
    tree.IncrementalSearchTimeout = 1;
    tree.Type("b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.States().Has(tsIncrementalSearching); }, kPatience));
    tree.Type("a");
    EXPECT_THAT(tree.Selected(), ElementsAre(0));
}

}  // namespace
}  // namespace reelpost::tree
