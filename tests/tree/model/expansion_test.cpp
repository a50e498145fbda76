#include "letter_tree.h"

namespace reelpost::tree {
namespace {

/// Every node above the given level has two children.
void GrowOnDemand(LetterTree& tree, int levels) {
    tree.OnInitNode = [&tree, levels](auto&, PLazyNode, PLazyNode node, TLazyNodeInitStates& states) {
        states.Set(ivsHasChildren, tree.GetNodeLevel(node) < levels);
    };
    tree.OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = 2; };
}

TEST(Initialisation, HappensOnceAndOnlyWhenANodeIsNeeded) {
    LetterTree tree;
    tree.OnInitNode = [&](auto&, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
        tree.Log(std::string(parent ? "child" : "top") + std::to_string(node->Index));
        if (parent == nullptr && node->Index == 0) states = {ivsHasChildren, ivsExpanded, ivsSelected, ivsMultiline};
        if (parent != nullptr) states = {ivsDisabled, ivsSelected};
    };
    tree.OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = 500; };
    tree.SetRootNodeCount(1000);
    tree.GetPreviousVisibleNodeNoInit(tree.GetLastNodeNoInit());
    EXPECT_EQ(tree.TakeLog(), "");

    PLazyNode first = tree.GetFirstVisibleNode();
    tree.GetNextVisibleNode(tree.GetFirstNode());
    tree.GetLastNode();
    EXPECT_EQ(tree.TakeLog(), "top0 child0 top999");
    EXPECT_TRUE(first->States.HasAll({nsExpanded, nsSelected, nsMultiline}));
    EXPECT_EQ(tree.SelectedCount(), 1);
    EXPECT_EQ(tree.VisibleCount(), 1500u);

    tree.ResetNodeToUninitialized(first);
    EXPECT_EQ(tree.VisibleCount(), 1000u);
    EXPECT_TRUE(tree.NodeIsVisible(first));
    EXPECT_EQ(tree.TakeLog(), "top0");
}

TEST(Initialisation, AgainAsksForTheChildCountsOfExpandedNodes) {
    LetterTree tree("a(b c d) e[f]");
    tree.OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = std::min(count, 2u); };
    tree.OnInitNode = [&](auto&, PLazyNode, PLazyNode node, auto&) { tree.Log({tree.Letter(node)}); };
    tree.ReinitializeNode(nullptr, /*recursive=*/true);
    EXPECT_EQ(tree.Outline(), "a(b c) e[f]");
    EXPECT_EQ(tree.TakeLog(), "a b c e f");
}

TEST(Expansion, AsksThenTells) {
    LetterTree tree("a[b] c d[e]");
    tree['c']->States.Include(nsHasChildren);
    tree.OnExpanding = [&](auto&, PLazyNode node, bool& allowed) {
        tree.Log(std::string("asked ") + tree.Letter(node));
        tree.ToggleExpansion(node);
        allowed = node != tree['d'];
    };
    tree.OnExpanded = tree.Logger("expanded ");
    for (char letter : {'a', 'c', 'd'}) tree.ToggleExpansion(tree[letter]);
    EXPECT_EQ(tree.TakeLog(), "asked a expanded a asked c asked d");
    EXPECT_EQ(tree.Outline(), "a(b) c d[e]");
    EXPECT_FALSE(tree['c']->States.Has(nsHasChildren));

    tree.SetOption(toAutoFreeOnCollapse);
    tree.ToggleExpansion(tree['a']);
    EXPECT_EQ(tree.Outline(), "a c d[e]");
    EXPECT_TRUE(tree['a']->States.Has(nsHasChildren));
}

TEST(Expansion, OfASubtreeKeepsToIt) {
    LetterTree tree("a(b[c[d]]) e[f] g(h(i)) j[k(l)] m");
    tree.ExpandAll(tree['b']);
    for (char letter : {'g', 'j', 'm'}) tree.CollapseAll(tree[letter]);
    EXPECT_EQ(tree.Outline(), "a(b(c(d))) e[f] g[h[i]] j[k(l)] m");
    tree.CollapseAll();
    EXPECT_EQ(tree.Outline(), "a[b[c[d]]] e[f] g[h[i]] j[k[l]] m");
}

TEST(Expansion, OfAllMakesTheNodesAndRecoversFromAFailingHandler) {
    LetterTree tree;
    GrowOnDemand(tree, 3);
    tree.SetRootNodeCount(2);
    tree.OnExpanded = [](auto&, PLazyNode) { throw HandlerFailure(); };
    EXPECT_THROW(tree.ExpandAll(), HandlerFailure);
    EXPECT_FALSE(tree.States().HasAny({tsExpanding, tsUpdating}));
    tree.OnExpanded = {};
    tree.ExpandAll();
    EXPECT_EQ(tree.VisibleCount(), 2u + 4 + 8 + 16);
}

TEST(Heights, AreMeasuredOnceAndNewDefaultsApplyToNewNodes) {
    LetterTree tree("a(b) c");
    tree.OnMeasureItem = [&](auto&, TCanvas&, PLazyNode, int& height) { height += 7; };
    EXPECT_EQ(tree.NodeHeightOf(tree['b']), 18u);
    tree.SetOption(toVariableNodeHeight);
    tree.NodeHeightOf(tree['b']);
    EXPECT_EQ(tree.NodeHeightOf(tree['b']), 25u);
    tree.OnMeasureItem = {};

    tree.SetDefaultNodeHeight(30);
    tree.SetRootNodeCount(3);
    EXPECT_EQ(tree.RootNode()->TotalHeight - tree.RootNode()->NodeHeight, 18u + 25 + 18 + 30);
    tree.SetDefaultNodeHeight(0);
    EXPECT_EQ(tree.DefaultNodeHeight(), 18u);
}

TEST(HiddenChildren, AreNotedOnTheParent) {
    LetterTree tree("a(b c) d");
    tree.SetNodeVisible(tree['b'], false);
    EXPECT_FALSE(tree['a']->States.Has(nsAllChildrenHidden));
    EXPECT_TRUE(tree.IsFirstShownChild(tree['a'], tree['c']));
    tree.MoveNode(tree['c'], tree['d'], amInsertAfter);
    EXPECT_TRUE(tree['a']->States.Has(nsAllChildrenHidden));
    tree.MoveNode(tree['d'], tree['b'], amInsertBefore);
    EXPECT_FALSE(tree['a']->States.Has(nsAllChildrenHidden));
    EXPECT_FALSE(tree.HasShownSiblingAfter(tree['d']));
    {
        const auto update = tree.UpdateScope();
        tree.RemoveNode(tree['d']);
    }
    EXPECT_TRUE(tree['a']->States.Has(nsAllChildrenHidden));
}

TEST(Navigation, AnswersForEveryNodeOfAMixedTree) {
    // Capitals are hidden.
    LetterTree tree("A b(c D(e) f[g h]) i(J) K");
    for (char letter : {'A', 'D', 'J', 'K'}) tree.SetNodeVisible(tree[letter], false);
    const auto walk = [&](auto step) {
        std::string answers;
        for (PLazyNode node : Recount(tree).nodes) answers += tree.Letter((tree.*step)(node));
        return answers + tree.Letter((tree.*step)(nullptr));
    };
    using T = TBaseLazyTree;
    // clang-format off
    //                                                       AbcDefghiJK-
    EXPECT_EQ(walk(&T::GetNextNode),                        "bcDefghiJK--");
    EXPECT_EQ(walk(&T::GetPreviousNode),                    "-AbcDefghiJ-");
    EXPECT_EQ(walk(&T::GetFirstChildNode),                  "-c-e-g--J--A");
    EXPECT_EQ(walk(&T::GetLastChildNode),                   "-f-e-h--J--K");
    EXPECT_EQ(walk(&T::GetLastNode),                        "-h-e-h--J--K");
    EXPECT_EQ(walk(&T::GetNextVisibleNode),                 "bcfccicc--b-");
    EXPECT_EQ(walk(&T::GetPreviousVisibleNode),             "--bffcfffi--");
    EXPECT_EQ(walk(&T::GetFirstVisibleChildNode),           "-c-e-g-----b");
    EXPECT_EQ(walk(&T::GetLastVisibleChildNode),            "-f---------i");
    EXPECT_EQ(walk(&T::GetLastVisibleNode),                 "-f---------i");
    EXPECT_EQ(walk(&T::GetNextVisibleSiblingNode),          "biff--h-----");
    EXPECT_EQ(walk(&T::GetPreviousVisibleSiblingNode),      "---c-c-gb-i-");
    // clang-format on
    EXPECT_EQ(walk(&T::GetNextVisibleNodeNoInit), walk(&T::GetNextVisibleNode));
    EXPECT_EQ(walk(&T::GetPreviousVisibleNodeNoInit), walk(&T::GetPreviousVisibleNode));
    EXPECT_EQ(tree.GetFirstVisibleNodeNoInit(), tree['b']);
    EXPECT_EQ(tree.LevelDifference(tree['g'], tree['i']), -2);

    const TNodeArray nodes = Recount(tree).nodes;
    for (size_t a = 0; a < nodes.size(); ++a) {
        for (size_t b = 0; b < nodes.size(); ++b)
            EXPECT_EQ(tree.CompareDocumentOrder(nodes[a], nodes[b]) <=> 0, a <=> b);
    }
}

}  // namespace
}  // namespace reelpost::tree
