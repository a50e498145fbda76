#include <QMenu>

#include "driven_tree.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

TEST(TreeMouse, ClicksSelectToggleAndSpan) {
    DrivenTree tree(toMultiSelect);
    tree.Click(tree.Label(1));
    tree.Click(tree.Label(4), Qt::ShiftModifier);
    EXPECT_THAT(tree.Selected(), ElementsAre(1, 2, 3, 4));
    tree.Click(tree.Label(2), Qt::ControlModifier);
    EXPECT_THAT(tree.Selected(), ElementsAre(1, 3, 4));
    tree.Click(tree.Label(3));
    EXPECT_THAT(tree.Selected(), ElementsAre(3));
    tree.Click(tree.Label(5), Qt::AltModifier);
    EXPECT_THAT(tree.Selected(), ElementsAre(5));
    EXPECT_EQ(tree.Focused(), 3);
}

TEST(TreeMouse, ASelectionThatMayBeDraggedChangesOnRelease) {
    DrivenTree tree(toMultiSelect);
    tree.DragMode = dmAutomatic;
    tree.Click(tree.Label(0));
    tree.Press(tree.Label(2), Qt::ControlModifier);
    EXPECT_THAT(tree.Selected(), ElementsAre(0));
    tree.Release(tree.Label(2));
    tree.Press(tree.Label(2));
    EXPECT_THAT(tree.Selected(), ElementsAre(0, 2));
    tree.Release(tree.Label(2));
    EXPECT_THAT(tree.Selected(), ElementsAre(2));
}

TEST(TreeMouse, TheButtonAndADoubleClickToggle) {
    DrivenTree tree(toToggleOnDblClick, toAnimatedToggle);
    tree.Click(tree.Part(1, hpOnButton));
    EXPECT_EQ(tree.VisibleCount(), 42);
    EXPECT_EQ(tree.SelectedCount(), 0);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.Label(1));
    EXPECT_EQ(tree.VisibleCount(), 40);
}

TEST(TreeMouse, ACheckBoxChangesOnlyWhenReleasedOnItsNode) {
    DrivenTree tree(toCheckSupport);
    const PLazyNode node = tree.Row(0);
    node->CheckType = ctCheckBox;
    const QPoint box = tree.Part(0, hpOnCheckBox);
    tree.Press(box);
    EXPECT_EQ(node->CheckState, csUncheckedPressed);
    tree.Release(tree.Label(3));
    EXPECT_EQ(node->CheckState, csUncheckedNormal);

    tree.Press(box);
    tree.clearFocus();
    EXPECT_EQ(node->CheckState, csUncheckedNormal);
    tree.Release(box);
    tree.Click(box);
    EXPECT_EQ(node->CheckState, csCheckedNormal);
}

TEST(TreeMouse, HandlersMayRemoveTheNodeUnderTheMouse) {
    DrivenTree tree(toCheckSupport);
    tree.Row(0)->CheckType = ctCheckBox;
    const QPoint box = tree.Part(0, hpOnCheckBox);
    tree.MoveTo(box);
    ASSERT_EQ(tree.Interaction().HotNode, tree.Row(0));
    tree.Press(box);
    tree.RemoveNode(tree.Row(0));
    EXPECT_EQ(tree.Interaction().HotNode, nullptr);
    tree.Release(box);

    tree.Click(tree.Label(0));
    tree.OnChange = [&](auto&, PLazyNode) {
        if (tree.RootNodeCount() == 39) tree.RemoveNode(tree.Row(2));
    };
    tree.Click(tree.Label(2));
    EXPECT_EQ(tree.RootNodeCount(), 38);
    EXPECT_EQ(tree.SelectedCount(), 0);
}

TEST(TreeMouse, TheRubberBandSelectsWhatItTouchesAndTogglesWithCtrl) {
    DrivenTree tree(toMultiSelect);
    const QPoint start(200, tree.Label(1).y());
    tree.Press(start);
    tree.MoveTo(start + QPoint(2, 2), Qt::LeftButton);
    EXPECT_EQ(tree.SelectedCount(), 0);
    tree.MoveTo(tree.Label(5), Qt::LeftButton);
    EXPECT_THAT(tree.Selected(), ElementsAre(1, 2, 3, 4, 5));
    tree.MoveTo(tree.Label(3), Qt::LeftButton);
    tree.Release(tree.Label(3));
    EXPECT_THAT(tree.Selected(), ElementsAre(1, 2, 3));

    tree.Press({200, tree.Label(4).y()}, Qt::ControlModifier);
    tree.MoveTo(tree.Label(3), Qt::LeftButton);
    tree.Release(tree.Label(3));
    EXPECT_THAT(tree.Selected(), ElementsAre(1, 2, 4));
}

TEST(TreeMouse, RightToLeftRowsAreHitAndBandedFromTheRight) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        DrivenTree tree(toMultiSelect);
        tree.SetBiDiMode(mode);
        // The indentation lies at the leading edge; the text runs from there.
        const int indent_x = mode == bdLeftToRight ? 6 : tree.ClientWidth() - 6;
        const int trailing_x = mode == bdLeftToRight ? tree.ClientWidth() - 10 : 10;
        const auto band = [&](int x) {
            tree.Press({x, tree.Label(3).y()});
            tree.MoveTo({x, tree.Label(4).y()}, Qt::LeftButton);
            tree.MoveTo({x, tree.Label(6).y()}, Qt::LeftButton);
            tree.Release({x, tree.Label(6).y()});
            return tree.Selected();
        };
        EXPECT_THAT(band(indent_x), ElementsAre()) << mode;
        EXPECT_THAT(band(trailing_x), ElementsAre(3, 4, 5, 6)) << mode;
        tree.Click(tree.Label(1));
        EXPECT_THAT(tree.Selected(), ElementsAre(1)) << mode;
    }
}

TEST(TreeMouse, ARightClickAsksTheAncestorsForAMenuAndLeavesTheSelection) {
    DrivenTree tree;
    QMenu menu;
    menu.addAction("Open");
    tree.ToggleExpansion(tree.Row(1));
    tree.OnGetPopupMenu = [&](auto&, PLazyNode node, TColumnIndex, TPoint, bool&, QMenu*& answer) {
        if (node == tree.Row(1)) answer = &menu;
    };
    tree.Click(tree.Label(0), {}, Qt::RightButton);
    EXPECT_FALSE(menu.isVisible());
    tree.Click(tree.Label(2), {}, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(tree.SelectedCount(), 0);
}

}  // namespace
}  // namespace reelpost::tree
