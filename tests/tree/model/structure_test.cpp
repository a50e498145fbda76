#include "letter_tree.h"

#if defined(__SANITIZE_ADDRESS__)
#define TREE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREE_TEST_ASAN 1
#endif
#endif
#ifdef TREE_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace reelpost::tree {
namespace {

TEST(Structure, MovesKeepTheOrderWithinATreeAndIntoAnother) {
    const struct {
        TTreeNodeAttachMode mode;
        bool children_only;
        const char* source_after;
        const char* target_after;
    } kCases[] = {
        {amInsertBefore, false, "", "s(a b[c] d) t(u) v"},  {amInsertAfter, false, "", "t(u) s(a b[c] d) v"},
        {amAddChildFirst, false, "", "t(s(a b[c] d) u) v"}, {amAddChildLast, false, "", "t(u s(a b[c] d)) v"},
        {amInsertBefore, true, "s", "a b[c] d t(u) v"},     {amInsertAfter, true, "s", "t(u) a b[c] d v"},
        {amAddChildFirst, true, "s", "t(a b[c] d u) v"},    {amAddChildLast, true, "s", "t(u a b[c] d) v"},
    };
    for (const auto& [mode, children_only, source_after, target_after] : kCases) {
        SCOPED_TRACE(target_after);
        LetterTree one("s(a b[c] d) t(u) v");
        EXPECT_TRUE(one.MoveNode(one['s'], one['t'], mode, children_only));
        EXPECT_EQ(one.Outline(), std::string(children_only ? "s " : "") + target_after);

        LetterTree source("s(a b[c] d)"), target("t(u) v");
        source.OnStructureChange = source.Logger("");
        EXPECT_TRUE(source.MoveNode(source['s'], target['t'], mode, children_only));
        EXPECT_EQ(source.Outline(), source_after);
        EXPECT_EQ(target.Outline(), target_after);
        EXPECT_EQ(TreeOfNode(target['c']), &target);
        EXPECT_EQ(source.TakeLog(), children_only ? "s s" : "- -");
    }

    // Children may also be moved beside their own parent.
    LetterTree self("a s(b c) d");
    EXPECT_TRUE(self.MoveNode(self['s'], self['s'], amInsertBefore, /*children_only=*/true));
    EXPECT_EQ(self.Outline(), "a b c s d");
    EXPECT_TRUE(self.MoveNode(self['a'], self['c'], amAddChildLast));
    EXPECT_TRUE(self.MoveNode(self['d'], self['c'], amAddChildLast));
    EXPECT_TRUE(self.MoveNode(self['c'], self['c'], amInsertAfter, /*children_only=*/true));
    EXPECT_EQ(self.Outline(), "b c a d s");
}

TEST(Structure, AMoveThatIsRefusedOrImpossibleChangesNothing) {
    LetterTree tree("a(b(c)) d"), locked("x");
    locked.SetOption(toReadOnly);
    EXPECT_EQ(TreeErrorOf([&] { tree.MoveNode(tree['a'], tree['c'], amInsertAfter); }), 2001);
    EXPECT_FALSE(tree.MoveNode(tree['a'], tree['a'], amAddChildLast, /*children_only=*/true));
    EXPECT_FALSE(tree.MoveNode(tree['a'], tree['d'], amNoWhere));
    EXPECT_FALSE(tree.MoveNode(tree['a'], locked['x'], amInsertAfter));
    tree.OnNodeMoving = [](auto&, PLazyNode, PLazyNode target, bool& allowed) { allowed = target == nullptr; };
    EXPECT_FALSE(tree.MoveNode(tree['a'], tree['d'], amInsertAfter));
    EXPECT_EQ(tree.Outline(), "a(b(c)) d");

    EXPECT_TRUE(tree.MoveNode(tree['c'], nullptr, amAddChildLast));
    EXPECT_EQ(tree.Outline(), "c a(b) d");
    EXPECT_FALSE(tree['b']->States.HasAny({nsExpanded, nsHasChildren}));
}

TEST(Structure, RemovalFreesFromTheBackAndTellsOnlyOfNodesThatWereUsed) {
    LetterTree tree("a(b(c d) e) f");
    tree.ChangeChildCount(tree['e'], 2);
    tree['e']->FirstChild->States.Include(nsHasUserData);
    tree.MoveFocusTo(tree['d']);
    tree.OnFocusChanged = tree.Logger("focus");
    tree.OnFreeNode = [&](auto&, PLazyNode node) { tree.Log({tree.Letter(node)}); };
    tree.RemoveNode(tree['a']);
    EXPECT_EQ(tree.TakeLog(), "? e focus- d c b a");
    EXPECT_EQ(tree.Outline(), "f");
    tree.OnFreeNode = {};
}

TEST(Structure, AFailingFreeHandlerLeavesATreeThatWorks) {
    LetterTree tree("a(b c(d e f) g) h");
    tree.OnFreeNode = [&](auto&, PLazyNode node) {
        if (tree.Letter(node) == 'e') throw HandlerFailure();
    };
    EXPECT_THROW(tree.RemoveNode(tree['a']), HandlerFailure);
    EXPECT_EQ(tree.Outline(), "a(b c(d)) h");
    EXPECT_EQ(tree.UpdateCount(), 0);
    tree.OnFreeNode = {};
}

TEST(Structure, AHandlerMayRemoveTheNodeThatIsBeingWorkedOn) {
    LetterTree tree("a(b) c(d) e f g");
    tree.SetOption(toMultiSelect);
    tree.SetNodeSelected(tree['b'], true);
    tree.OnChange = [&](auto&, PLazyNode) { tree.RemoveNode(tree['a']); };
    tree.RemoveNode(tree['b']);
    tree.OnCollapsed = [&](auto&, PLazyNode node) { tree.RemoveNode(node); };
    tree.ToggleExpansion(tree['c']);
    EXPECT_EQ(tree.Outline(), "e f g");

    tree.AddNodesToSelection({tree['e'], tree['g']}, /*force_insert=*/false);
    tree.OnFreeNode = [&](auto&, PLazyNode) { tree.RemoveNode(tree['e']); };
    tree.DeleteSelection();
    EXPECT_EQ(tree.Outline(), "f");
    tree.OnFreeNode = {};
}

TEST(Structure, ReadOnlyBlocksEveryChange) {
    LetterTree tree("a(b) c");
    tree.SetNodeSelected(tree['c'], true);
    tree.SetOption(toReadOnly);
    tree.RemoveNode(tree['c']);
    tree.DeleteSelection();
    tree.ResetNodeToUninitialized(tree['a']);
    tree.DeleteAllNodes();
    tree.MoveNode(tree['c'], nullptr, amAddChildFirst);
    tree.ChangeChildCount(tree['c'], 3);
    tree.ChangeNodeHeight(tree['c'], 50);
    tree.SetNodeCheckState(tree['c'], csCheckedNormal);
    tree.SetNodeDataSize(64);
    EXPECT_EQ(tree.Outline(), "a(b) c");
    EXPECT_EQ(tree['c']->NodeHeight, 18);
    EXPECT_EQ(tree['c']->CheckState, csUncheckedNormal);
    EXPECT_EQ(tree.NodeDataSize(), 1);
}

TEST(Structure, DataAreasAreZeroedAlignedAndApart) {
    struct Descendant : TBaseLazyTree {
        size_t first = ReserveNodeDataArea(1), second = ReserveNodeDataArea(12);
    } tree;
    int asked = 0;
    tree.OnGetNodeDataSize = [&](auto&, int& size) { size = 8 * ++asked; };
    tree.SetRootNodeCount(5);
    EXPECT_EQ(asked, 1);
    PLazyNode node = tree.GetFirstNode();
    EXPECT_EQ(tree.first, sizeof(TLazyNode));
    EXPECT_EQ(tree.second, tree.first + sizeof(void*));
    EXPECT_GE(tree.NodeData<char>(node), reinterpret_cast<char*>(node) + tree.second + 12);
    EXPECT_EQ(*tree.NodeData<uint64_t>(node), 0u);

    tree.SetNodeDataSize(32);
    EXPECT_EQ(tree.RootNodeCount(), 5u);
    EXPECT_EQ(tree.GetFirstInitializedNode(), nullptr);
    EXPECT_EQ(tree.NodeData<uint64_t>(tree.GetLastNode())[3], 0u);
}

TEST(Structure, RecordsMadeWhereOthersWereFreedStartZeroed) {
    struct Descendant : TBaseLazyTree {
        size_t area = ReserveNodeDataArea(4);
    } tree;
    tree.SetNodeDataSize(16);
    tree.SetRootNodeCount(6);
    TNodeArray nodes = Recount(tree).nodes;
    for (PLazyNode node : nodes) {
        std::memset(reinterpret_cast<std::byte*>(node) + tree.area, 0xAB, 4);
        std::memset(tree.NodeData(node), 0xCD, 16);
        tree.SetNodeSelected(node, true);
        node->States.Include(nsInitialized);
    }
    // Every other one goes, so that the rest keep their block and the freed records are handed out again.
    for (size_t index : {4, 2, 0}) tree.RemoveNode(nodes[index]);
    tree.SetRootNodeCount(8);
    nodes = Recount(tree).nodes;
    ASSERT_EQ(nodes.size(), 8u);
    for (uint32_t index = 0; index < 8; ++index) {
        PLazyNode node = nodes[index];
        SCOPED_TRACE(index);
        if (index < 3) continue;
        uint32_t area = 1;
        std::memcpy(&area, reinterpret_cast<std::byte*>(node) + tree.area, 4);
        EXPECT_EQ(area, 0u);
        EXPECT_EQ(tree.NodeData<uint64_t>(node)[0] | tree.NodeData<uint64_t>(node)[1], 0u);
        EXPECT_FALSE(node->States.HasAny({nsInitialized, nsSelected}));
    }
    EXPECT_EQ(Recount(tree).fault, "");
}

TEST(Structure, FreedRecordsStayPoisonedForTheAddressSanitizer) {
#ifdef TREE_TEST_ASAN
    TBaseLazyTree tree;
    tree.SetRootNodeCount(4);
    PLazyNode freed = Recount(tree).nodes[1];
    tree.RemoveNode(freed);
    tree.SetRootNodeCount(300);
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
    for (PLazyNode node : Recount(tree).nodes) ASSERT_EQ(__asan_region_is_poisoned(node, sizeof(TLazyNode)), nullptr);
#else
    GTEST_SKIP() << "built without the address sanitizer";
#endif
}

TEST(Structure, AFillBeyondTheMemoryKeepsWhatItMadeAndExpectsNoMore) {
    struct Descendant : TBaseLazyTree {
        using TBaseLazyTree::CreateNodeRecord;
    } tree;
    // Far more than the address range of the records holds, so that the fill fails long before using memory up.
    EXPECT_THROW(tree.SetRootNodeCount(1'000'000'000), std::bad_alloc);
    const uint32_t made = tree.RootNodeCount();
    EXPECT_GT(made, 0u);
    EXPECT_EQ(tree.RootNode()->TotalCount, made + 1);
    EXPECT_EQ(Recount(tree).fault, "");
    // A record asked for on its own afterwards comes from the memory that is left.
    EXPECT_NE(tree.CreateNodeRecord(), nullptr);
    tree.SetRootNodeCount(made + 3);
    EXPECT_EQ(Recount(tree).fault, "");
}

TEST(Structure, DestructionTellsAnOverrideOfEveryNodeEvenWhenReadOnly) {
    struct Descendant : TBaseLazyTree {
        explicit Descendant(int& count) : freed(count) {}
        ~Descendant() override { BeginDestruction(); }
        void DoFreeNode(PLazyNode node) override {
            ++freed;
            TBaseLazyTree::DoFreeNode(node);
        }
        int& freed;
    };
    int freed = 0;
    {
        Descendant tree(freed);
        tree.SetRootNodeCount(3);
        tree.SetNodeSelected(tree.GetFirstNode(), true);
        tree.SetOption(toReadOnly);
    }
    EXPECT_EQ(freed, 3);
}

TEST(Sorting, IsStableBothWaysAndSurvivesAFailingHandler) {
    LetterTree tree("b a(z y) B A c[x w]");
    tree.OnCompareNodes = [&](auto&, PLazyNode a, PLazyNode b, TColumnIndex, int& result) {
        result = std::tolower(tree.Letter(a)) - std::tolower(tree.Letter(b));
    };
    tree.SortTree(kInvalidColumn, sdAscending);
    tree.SortChildren(nullptr, 0, sdDescending);
    EXPECT_EQ(tree.Outline(), "c[x w] b B a(z y) A");
    tree['c']->States.Exclude(nsInitialized);
    tree.SortTree(kNoColumn, sdAscending, /*do_init=*/false);
    EXPECT_EQ(tree.Outline(), "a(y z) A b B c[x w]");

    tree.SetOption(toAutoSort);
    tree.BeginTreeUpdate();
    tree.EndTreeUpdate();
    EXPECT_EQ(tree.Outline(), "a(y z) A b B c[w x]");
    tree.ChangeChildCount(tree['a'], 3);
    EXPECT_EQ(tree.Outline(tree['a']), "? y z");

    tree.OnCompareNodes = [calls = 0](auto&, PLazyNode, PLazyNode, TColumnIndex, int& result) mutable {
        if (++calls == 3) throw HandlerFailure();
        result = 1;
    };
    EXPECT_THROW(tree.SortTree(0, sdAscending), HandlerFailure);
    EXPECT_EQ(tree.Outline(), "a(? y z) A b B c[w x]");
    EXPECT_EQ(tree.UpdateCount(), 0);
}

}  // namespace
}  // namespace reelpost::tree
