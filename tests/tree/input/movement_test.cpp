#include "driven_tree.h"
#include "support/user_input.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

void TurnWheel(DrivenTree& tree, int delta, Qt::KeyboardModifiers keys = {}) {
    QWheelEvent turn({5, 5}, {}, {}, {0, delta}, {}, keys, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(tree.viewport(), &turn);
}

/// Moves the display's own pointer, and then does `action` with it.
void RealMouse(DrivenTree& tree, QPoint point, const std::vector<std::string>& action = {}) {
    test::MoveRealPointer(tree.viewport()->mapToGlobal(point), action);
}

bool Enters(DrivenTree& tree, TLazyTreeState state, bool on = true) {
    return QTest::qWaitFor([&] { return tree.States().Has(state) == on; }, kPatience);
}

bool ReachesTheEnd(DrivenTree& tree) {
    return QTest::qWaitFor([&] { return tree.ClientHeight() - tree.VerticalOffset() == tree.ScrollRange().Height; },
                           kPatience);
}

TEST(TreeMovement, TheWheelScrollsLinesPagesAndSideways) {
    DrivenTree tree;
    tree.AddColumns(10, 100);
    const int lines = QApplication::wheelScrollLines();
    TurnWheel(tree, -60);
    TurnWheel(tree, -60);
    EXPECT_EQ(tree.VerticalOffset(), -lines * 18);
    TurnWheel(tree, -120, Qt::ControlModifier);
    EXPECT_EQ(tree.VerticalOffset(), -lines * 18 - tree.ClientHeight());
    TurnWheel(tree, -120, Qt::ShiftModifier);
    EXPECT_EQ(tree.HorizontalOffset(), -lines * 100);
}

TEST(TreeMovement, ARubberBandBelowTheWindowScrollsAtOnceToTheEnd) {
    DrivenTree tree(toMultiSelect, toAutoScroll);
    tree.AutoScrollDelay = 2 * kPatience;
    RealMouse(tree, {200, tree.Label(2).y()}, {"mousedown", "1"});
    RealMouse(tree, {100, 100});
    EXPECT_TRUE(Enters(tree, tsDrawSelecting));
    RealMouse(tree, {100, tree.ClientHeight() + 3});
    EXPECT_TRUE(ReachesTheEnd(tree));
    EXPECT_TRUE(Enters(tree, tsScrolling, false));
    RealMouse(tree, {100, tree.ClientHeight() + 3}, {"mouseup", "1"});
    EXPECT_TRUE(Enters(tree, tsDrawSelecting, false));
    EXPECT_EQ(tree.SelectedCount(), 38);
}

TEST(TreeMovement, AMiddleClickPansUntilTheNextClick) {
    DrivenTree tree(toWheelPanning);
    RealMouse(tree, {100, 50}, {"click", "2"});
    RealMouse(tree, {100, 150});
    EXPECT_TRUE(ReachesTheEnd(tree));
    tree.Click(tree.Label(38));
    EXPECT_FALSE(tree.States().HasAny({tsWheelPanning, tsWheelScrolling}));
    EXPECT_EQ(tree.SelectedCount(), 0);

    tree.SetRootNodeCount(2);
    tree.Click({100, 50}, {}, Qt::MiddleButton);
    EXPECT_FALSE(tree.States().Has(tsWheelScrolling));
}

TEST(TreeMovement, AnAnimationEndsWithAZeroStepAndLeavesItsStateWhenAStepFails) {
    DrivenTree tree;
    std::vector<int> sizes;
    tree.RunAnimation(400, 200, [&](int, int size) { return sizes.push_back(size), false; });
    EXPECT_THAT(sizes, ElementsAre(2, 0));
    EXPECT_THROW(tree.RunAnimation(10, 10, [](int, int) -> bool { throw Exception(u"No."); }), Exception);
    EXPECT_FALSE(tree.States().Has(tsInAnimation));
}

}  // namespace
}  // namespace reelpost::tree
