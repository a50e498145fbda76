#include "driven_tree.h"
#include "tree/input/tree_hint_window.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

std::u16string HintAt(DrivenTree& tree, QPoint point) {
    CancelHint();
    QHelpEvent request(QEvent::ToolTip, point, tree.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(tree.viewport(), &request);
    return ActiveHintWindow() != nullptr ? ActiveHintWindow()->Caption() : u"";
}

TEST(TreeHints, ATooltipLiesOverClippedTextOnly) {
    DrivenTree tree;
    tree.HintMode = hmTooltip;
    tree.HintAnimation = hatNone;
    tree.names[2] = u"far too long for its column";
    tree.AddColumns(1, 100);
    EXPECT_EQ(HintAt(tree, tree.Label(0, 0)), u"");
    ASSERT_EQ(HintAt(tree, tree.Label(2, 0)), tree.names[2]);
    const TRect text = tree.GetCellRect(tree.Row(2), 0, /*text_only=*/true, /*unclipped=*/true);
    EXPECT_EQ(ToRect(ActiveHintWindow()->geometry()),
              TRect::At(tree.ClientToScreen(text.TopLeft()), text.Size()).Inflated(1, 1));
    tree.RemoveNode(tree.Row(2));
    EXPECT_EQ(ActiveHintWindow(), nullptr);
}

TEST(TreeHints, ComeFromTheNodeTheColumnOrTheControl) {
    DrivenTree tree(toEditable);
    tree.SetRootNodeCount(3);
    tree.AddColumns(1, 100);
    tree.Header().SetOptions({hoVisible, hoShowHint});
    tree.Header().Columns()[0].Hint = u"column";
    tree.setToolTip("control|for the status line");
    tree.HintMode = hmHintAndDefault;
    tree.HintAnimation = hatNone;
    tree.OnGetHint = [](auto&, PLazyNode node, TColumnIndex, auto&, std::u16string& text) {
        text = node->Index < 2 ? u"node" : u"";
    };
    const auto hints = [&] {
        return std::vector{HintAt(tree, tree.Label(0, 0)), HintAt(tree, tree.Label(2, 0)), HintAt(tree, {10, -5}),
                           HintAt(tree, {10, 150})};
    };
    EXPECT_THAT(hints(), ElementsAre(u"node", u"", u"column", u"control"));
    tree.EditCell(tree.Row(0), 0);
    EXPECT_EQ(HintAt(tree, tree.Label(0, 0)), u"");
}

TEST(TreeHints, AnAnimatedHintEndsUpWhole) {
    for (THintAnimationType animation : {hatFade, hatSlide}) {
        DrivenTree tree;
        tree.setToolTip("control");
        tree.HintMode = hmHint;
        tree.HintAnimation = animation;
        tree.SetAnimationDuration(20);
        HintAt(tree, tree.Label(0));
        EXPECT_FALSE(tree.States().Has(tsInAnimation));
        ASSERT_NE(ActiveHintWindow(), nullptr);
        EXPECT_EQ(ActiveHintWindow()->windowOpacity(), 1);
        EXPECT_TRUE(ActiveHintWindow()->mask().isEmpty());
    }
}

}  // namespace
}  // namespace reelpost::tree
