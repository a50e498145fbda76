#include <QTest>
#include <QThread>
#include <random>

#include "letter_tree.h"

namespace reelpost::tree {
namespace {

bool WaitForCache(const TBaseLazyTree& tree) {
    return QTest::qWaitFor([&] { return tree.States().Has(tsUseCache); }, 300000);
}

/// Compares the first and last pixel of every `stride`th row, and what lies outside, with a linear walk.
void ExpectPositions(TBaseLazyTree& tree, size_t stride) {
    const TNodeArray rows = Recount(tree).rows;
    int top = 0;
    for (size_t row = 0; row < rows.size(); top += rows[row++]->NodeHeight) {
        if (row % stride != 0 && row != rows.size() - 1) continue;
        for (int y : {top, top + rows[row]->NodeHeight - 1}) {
            int found_top = -1;
            ASSERT_EQ(tree.NodeAtPosition(0, y, /*relative=*/false, found_top), rows[row]) << "row " << row;
            ASSERT_EQ(found_top, top);
        }
    }
    EXPECT_EQ(tree.NodeAtPosition(0, -5, /*relative=*/false), rows.front());
    EXPECT_EQ(tree.NodeAtPosition(0, top, /*relative=*/false), nullptr);
}

TEST(PositionCache, HasAnEntryForEveryTwoThousandRows) {
    LetterTree tree;
    for (const auto& [rows, entries] : {std::pair{4000u, 2u}, {4001u, 3u}}) {
        tree.SetRootNodeCount(rows);
        EXPECT_FALSE(tree.States().Has(tsUseCache));
        ASSERT_TRUE(WaitForCache(tree));
        EXPECT_FALSE(tree.States().HasAny({tsValidating, tsValidationNeeded, tsStopValidation}));
        EXPECT_EQ(tree.PositionCacheEntryCount(), entries);
        int top = 0;
        EXPECT_EQ(tree.FindCacheEntryForPosition(2500 * 18, top)->Index, 2000u);
        EXPECT_EQ(top, 2000 * 18);
        EXPECT_EQ(tree.FindCacheEntryForNode(tree.GetLastNodeNoInit(), top)->Index, (entries - 1) * 2000);
    }
    // Only the rows in view were initialised, to measure their width.
    EXPECT_EQ(tree.GetNextInitializedNode(tree.NodeAtPosition(0, tree.height())), nullptr);
}

TEST(PositionCache, AHeightChangeDuringValidationLeavesNoStalePositions) {
    LetterTree tree;
    tree.OnStateChange = [&, changed = false](auto&, TLazyTreeStates enter, auto) mutable {
        if (enter.Has(tsValidating) && !std::exchange(changed, true)) tree.ChangeNodeHeight(tree.GetFirstNode(), 100);
    };
    tree.SetRootNodeCount(5000);
    ASSERT_TRUE(WaitForCache(tree));
    EXPECT_EQ(tree.GetFirstNode()->NodeHeight, 100);
    ExpectPositions(tree, 500);
    tree.OnStateChange = {};
}

TEST(PositionCache, VariableHeightsAreMeasuredOnTheGuiThread) {
    LetterTree tree;
    tree.SetOption(toVariableNodeHeight);
    int measured = 0;
    tree.OnInitNode = [](auto&, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
        if (parent == nullptr && node->Index % 1000 == 999) states = {ivsHasChildren, ivsExpanded};
    };
    tree.OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = 10; };
    tree.OnMeasureItem = [&](auto&, TCanvas&, PLazyNode node, int& height) {
        measured += QThread::currentThread() == tree.thread();
        height = 5 + node->Index % 30;
    };
    tree.SetRootNodeCount(5000);
    // The first row shrinks as it is found, and so does the second.
    EXPECT_EQ(tree.NodeAtPosition(0, 12, /*relative=*/false)->Index, 2u);
    ASSERT_TRUE(WaitForCache(tree));
    EXPECT_EQ(measured, 5050);
    ExpectPositions(tree, 100);
}

// Under ThreadSanitizer these show that the worker never reads what is being changed or freed.
TEST(PositionCache, AMillionRowsChangeWhileTheyAreValidated) {
    LetterTree tree;
    tree.SetOption(toMultiSelect);
    tree.SetRootNodeCount(1'000'000);
    const TNodeArray tops = Recount(tree).nodes;
    std::mt19937 random(1);
    for (size_t round = 0; round < 24; ++round) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree.States().HasAny({tsValidating, tsUseCache}); }, 300000));
        // Neither of these stops the worker.
        PLazyNode node = tops[round * 40000 + random() % 40000];
        tree.EnsureNodeInitialized(node, /*recursive=*/false);
        tree.SetNodeSelected(node, true);
        switch (round % 6) {
            case 0: tree.RemoveNode(node); break;
            case 1: tree.ChangeNodeHeight(node, 20 + round); break;
            case 2: tree.MoveNode(node, nullptr, amAddChildFirst); break;
            case 3: tree.SetNodeVisible(node, false); break;
            default: tree.ChangeChildCount(node, 3000); tree.ToggleExpansion(node);
        }
    }
    ExpectPositions(tree, 400'000);
    ASSERT_TRUE(WaitForCache(tree));
    ExpectPositions(tree, 1999);
}

TEST(PositionCache, TreesAreDestroyedWhileTheyWaitOrAreValidated) {
    struct Descendant : TBaseLazyTree {};
    for (uint32_t rows : {1'000'000, 5000}) {
        auto validated = std::make_unique<Descendant>(), waiting = std::make_unique<Descendant>();
        Descendant survivor;
        validated->SetRootNodeCount(rows);
        waiting->SetRootNodeCount(3000);
        survivor.SetRootNodeCount(3000);
        waiting.reset();
        validated.reset();
        ASSERT_TRUE(WaitForCache(survivor));
    }
}

}  // namespace
}  // namespace reelpost::tree
