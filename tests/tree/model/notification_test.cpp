#include <QTest>

#include "letter_tree.h"

namespace reelpost::tree {
namespace {

void LogChanges(LetterTree& tree) {
    tree.OnChange = tree.Logger("change:");
    tree.OnStructureChange = [&tree](auto&, PLazyNode node, TChangeReason reason) {
        constexpr std::array kReasons{"ignore", "accumulated", "added", "deleted", "node-added", "copied", "moved"};
        tree.Log(std::string(kReasons[reason]) + ":" + tree.Letter(node));
    };
}

TEST(Updates, NestAndReportOnceAtTheEnd) {
    LetterTree tree("a(b c) d e");
    tree.SetOption(toMultiSelect);
    LogChanges(tree);
    tree.OnUpdating = [&](auto&, TTreeUpdateState state) {
        tree.Log(state == usBegin ? "begin" : state == usEnd ? "end" : "update");
    };
    {
        const auto outer = tree.UpdateScope();
        const auto inner = tree.UpdateScope();
        for (char letter : {'b', 'e', 'd'}) tree.SetNodeSelected(tree[letter], true);
        tree.RemoveNode(tree['b']);
        tree.MoveNode(tree['c'], tree['e'], amInsertAfter);
    }
    tree.EndTreeUpdate();
    EXPECT_EQ(tree.TakeLog(), "begin update update accumulated:c change:d end end");
}

TEST(Updates, APendingNotificationNeverNamesAFreedNode) {
    LetterTree tree("a(b(c(d)) e)");
    LogChanges(tree);
    {
        const auto update = tree.UpdateScope();
        tree.SetNodeSelected(tree['d'], true);
        tree.RemoveNode(tree['b']);
    }
    EXPECT_EQ(tree.TakeLog(), "accumulated:a change:-");
    tree.ChangeChildCount(nullptr, 0);
    EXPECT_THAT(tree.TakeLog(), testing::EndsWith(":-"));
}

TEST(Updates, AHandlerMayOpenOneOfItsOwnOrFail) {
    LetterTree tree("b a");
    tree.show();
    const auto update = [&](auto&&...) {
        const auto scope = tree.UpdateScope();
        tree.Log("ran");
    };
    tree.OnChange = update;
    tree.OnCompareNodes = update;
    tree.SetNodeSelected(tree['a'], true);
    tree.SortTree(0, sdAscending);
    EXPECT_EQ(tree.TakeLog(), "ran ran");
    EXPECT_FALSE(tree.States().Has(tsUpdating));

    tree.OnStructureChange = [](auto&&...) { throw HandlerFailure(); };
    EXPECT_THROW(tree.SetRootNodeCount(5), HandlerFailure);
    EXPECT_TRUE(tree.updatesEnabled());
}

TEST(ChangeDelay, ReportsABurstOnceButARemovedSelectionAtOnce) {
    LetterTree tree("a b c");
    tree.SetOption(toMultiSelect);
    tree.SetChangeDelay(1);
    LogChanges(tree);
    const auto settled = [&] { return !tree.States().HasAny({tsChangePending, tsStructureChangePending}); };
    for (char letter : {'a', 'b'}) tree.SetNodeSelected(tree[letter], true);
    EXPECT_EQ(tree.TakeLog(), "");
    ASSERT_TRUE(QTest::qWaitFor(settled, 60000));
    EXPECT_EQ(tree.TakeLog(), "change:b");

    tree.RemoveNode(tree['a']);
    EXPECT_EQ(tree.TakeLog(), "change:a");
    ASSERT_TRUE(QTest::qWaitFor(settled, 60000));
    EXPECT_EQ(tree.TakeLog(), "deleted:-");
}

TEST(States, OnlyRealChangesAreReported) {
    LetterTree tree;
    int reports = 0;
    tree.OnStateChange = [&](auto&, TLazyTreeStates, TLazyTreeStates) { ++reports; };
    tree.DoStateChange({tsHint});
    tree.DoStateChange({tsHint}, {tsSizing});
    EXPECT_EQ(reports, 1);
    tree.DoStateChange({tsHint}, {tsHint});
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(tree.States().Has(tsHint));
}

}  // namespace
}  // namespace reelpost::tree
