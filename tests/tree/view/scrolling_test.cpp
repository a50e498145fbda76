#include <QScrollBar>

#include "shown_tree.h"

namespace reelpost::tree {
namespace {

/// The header and the client area, as they are on the screen and as they are when painted afresh.
std::pair<QImage, QImage> ShownAndFresh(SampleTree& tree) {
    tree.Settle();
    const QRect area = tree.viewport()->geometry().adjusted(0, -tree.Header().ShownHeight(), 0, 0);
    const auto cut = [&](const QPixmap& all) { return all.toImage().copy(area).convertToFormat(QImage::Format_RGB32); };
    const QImage shown = cut(tree.screen()->grabWindow(tree.winId()));
    return {shown, cut(tree.grab())};
}

void UseOddHeights(SampleTree& tree) {
    for (PLazyNode node = tree.GetFirstNode(); node != nullptr; node = tree.GetNextNode(node)) {
        tree.ChangeNodeHeight(node, 15 + node->Index % 4 * 3);
    }
}

TEST(Scrolling, LeavesWhatAFreshPaintWouldShow) {
    const std::pair<const char*, std::function<void(SampleTree&)>> kSetUps[] = {
        {"plain", [](SampleTree&) {}},
        {"fixed column", [](SampleTree& tree) { tree.Include(0, coFixed); }},
        {"right to left", [](SampleTree& tree) { tree.SetBiDiMode(bdRightToLeft); }},
        {"right to left, fixed column",
         [](SampleTree& tree) {
             tree.SetBiDiMode(bdRightToLeft);
             tree.Include(0, coFixed);
         }},
        {"no columns",
         [](SampleTree& tree) {
             tree.Columns().Clear();
             tree.SetIndent(131);
         }},
        {"bands, full rows, unthemed",
         [](SampleTree& tree) {
             tree.DropTheme();
             tree.SetLineMode(lmBands);
             tree.SetSelectionCurveRadius(8);
             tree.Include({toFullRowSelect});
         }},
        {"background",
         [](SampleTree& tree) {
             TBitmap tile(23, 31);
             tile.Canvas().Ellipse(tile.Bounds());
             tree.SetBackground(tile);
             tree.Include({toShowBackground});
         }},
        {"rubber band",
         [](SampleTree& tree) {
             tree.DropTheme();
             tree.interaction_.RubberBand = {250, 301, 31, 20};
             tree.DoStateChange({tsDrawSelecting}, {});
         }},
    };
    for (const auto& [name, set_up] : kSetUps) {
        SampleTree tree({111, 95, 120, 87, 60}, 12);
        tree.Include({toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines, toPopupMode});
        tree.Columns()[2].SetColor(clYellow);
        tree.SetBottomSpace(45);
        tree.ExpandAll(nullptr);
        UseOddHeights(tree);
        tree.SetNodeSelected(tree.Row(3), true);
        set_up(tree);
        tree.Show();
        for (TPoint offsets :
             {TPoint{0, -7}, {-13, -7}, {-50, -60}, {-49, -11}, {-1000, -5000}, {-3, -5000}, {0, -1}}) {
            tree.SetScrollOffsets(offsets);
            const auto [shown, fresh] = ShownAndFresh(tree);
            ASSERT_TRUE(shown == fresh) << name << " at " << offsets.X << ", " << offsets.Y;
        }
    }
}

TEST(Scrolling, ShowsBarsOnlyWhenTheContentNeedsThem) {
    SampleTree tree({}, 3);
    tree.Show();
    QScrollBar& bar = *tree.verticalScrollBar();
    EXPECT_FALSE(bar.isVisible());
    tree.ScrollBarOptions().SetAlwaysVisible(true);
    EXPECT_TRUE(bar.isVisible() && !bar.isEnabled());
    tree.ScrollBarOptions().SetAlwaysVisible(false);

    tree.SetRootNodeCount(20000);
    tree.SetBottomSpace(50);
    EXPECT_TRUE(bar.isVisible() && bar.isEnabled());
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(tree.VerticalOffset(), -20);
    bar.setSliderDown(true);
    bar.setSliderPosition(bar.maximum());
    EXPECT_TRUE(tree.States().Has(tsThumbTracking));
    bar.setSliderDown(false);
    EXPECT_FALSE(tree.States().Has(tsThumbTracking));
    EXPECT_EQ(tree.GetCellRect(tree.GetLastNode(nullptr), kNoColumn, false).Bottom, tree.ClientHeight() - 50);

    tree.SetRootNodeCount(3);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(tree.VerticalOffset(), 0);
}

TEST(Scrolling, FollowsItsParentsReadingDirection) {
    QWidget parent;
    SampleTree tree({300, 300});
    tree.setParent(&parent);
    parent.show();
    parent.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(tree.Columns().ColumnBounds(1).Right, tree.ClientWidth());
    const QScrollBar& bar = *tree.horizontalScrollBar();
    EXPECT_TRUE(bar.value() == bar.maximum() && bar.isLeftToRight());
    parent.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(tree.Columns().ColumnBounds(0).Left, 0);
}

TEST(Scrolling, TakesChildWidgetsAlong) {
    SampleTree tree({100, 150, 300});
    tree.Include(0, coFixed);
    QWidget in_fixed(tree.viewport()), beside(tree.viewport());
    in_fixed.setGeometry(10, 90, 20, 10);
    beside.setGeometry(110, 90, 20, 10);
    tree.Show();
    tree.SetScrollOffsets({-30, -18});
    tree.SetHorizontalOffset(-40);
    tree.BeginTreeUpdate();
    tree.SetVerticalOffset(-36);
    tree.EndTreeUpdate();
    EXPECT_EQ(in_fixed.pos(), QPoint(10, 54));
    EXPECT_EQ(beside.pos(), QPoint(70, 54));
    tree.SetScrollOffsets({0, 0});
    EXPECT_EQ(beside.pos(), QPoint(110, 90));
}

TEST(Scrolling, BringsNodesAndColumnsIntoView) {
    SampleTree tree({100, 100, 100, 100, 100, 100});
    tree.Show();
    const PLazyNode child = tree.GetFirstChildNode(tree.Row(60));
    tree.ScrollNodeIntoView(child, /*center=*/false);
    const TRect row = tree.GetCellRect(child, kNoColumn, false);
    EXPECT_TRUE(!row.IsEmpty() && row.Top >= 0 && row.Bottom <= tree.ClientHeight());
    EXPECT_FALSE(tree.ScrollNodeIntoView(child, /*center=*/false));
    tree.MakeTopNode(child);
    EXPECT_EQ(tree.CurrentTopNode(), child);

    tree.ScrollColumnIntoView(3, /*center=*/false);
    EXPECT_EQ(tree.Columns().ColumnBounds(3).Left, tree.ClientWidth() / 2 - 50);
    tree.Include(0, coFixed);
    tree.ScrollColumnIntoView(1, /*center=*/false);
    EXPECT_EQ(tree.Columns().ColumnBounds(1).Left, 100);
    tree.ScrollColumnIntoView(4, /*center=*/false);
    EXPECT_EQ(tree.Columns().ColumnBounds(4).Right, tree.ClientWidth());
}

TEST(Scrolling, InitialisesAboutOneScreenfulAndStaysPut) {
    SampleTree tree({100}, 1000000);
    tree.OnInitNode = [&](auto&, PLazyNode parent, PLazyNode, TLazyNodeInitStates& states) {
        ++tree.initialized;
        if (parent == nullptr) states = {ivsHasChildren, ivsExpanded};
    };
    tree.Show();
    EXPECT_LT(tree.initialized, 25);
    EXPECT_EQ(tree.VerticalOffset(), 0);
    EXPECT_EQ(tree.verticalScrollBar()->maximum(), tree.ScrollRange().Height - tree.ClientHeight());
}

}  // namespace
}  // namespace reelpost::tree
