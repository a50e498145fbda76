#include "letter_tree.h"

namespace reelpost::tree {
namespace {

TEST(Selection, HoldsOneNodeUnlessMultiSelectIsOn) {
    LetterTree tree("a(b) c");
    tree.OnChange = tree.Logger("");
    tree.MoveFocusTo(tree['a']);
    tree.SetNodeSelected(tree['a'], true);
    tree.SetNodeSelected(tree['c'], true);
    tree.SelectAllNodes(/*visible_only=*/false);
    EXPECT_EQ(tree.Selected(), "c");
    EXPECT_EQ(tree.RangeAnchor(), tree['c']);
    EXPECT_EQ(tree.TakeLog(), "a - c");

    tree.SetOption(toMultiSelect);
    EXPECT_EQ(tree.Selected(), "");
    tree.AddNodesToSelection({tree['b'], tree['a'], tree['b']}, /*force_insert=*/false);
    EXPECT_EQ(tree.SelectedCount(), 2);
    EXPECT_EQ(tree.Letters(tree.CollectSelectedNodes(/*resolve=*/true)), "a");
    tree.DeleteSelection();
    EXPECT_EQ(tree.Outline(), "c");
}

TEST(Selection, ConstraintsAndDisabledNodesAreSkippedSilently) {
    for (const auto& [option, expected] :
         {std::pair{toMultiSelect, "abcef"}, {toLevelSelectConstraint, "bcf"}, {toSiblingSelectConstraint, "bc"}}) {
        LetterTree tree("a(b c d) e(f[g])");
        tree.TreeOptions().SetSelectionOptions({toMultiSelect, option});
        tree['d']->States.Include(nsDisabled);
        tree.SetNodeSelected(tree['b'], true);
        tree.SelectAllNodes(/*visible_only=*/true);
        EXPECT_EQ(tree.Selected(), expected);
        tree.UnselectAll();
        tree.SetNodeSelected(tree['g'], true);
        EXPECT_EQ(tree.Selected(), "g");
    }
}

TEST(Selection, FollowsClicks) {
    LetterTree tree("a b(c) d[e] f g");
    tree.SetOption(toMultiSelect);
    const struct {
        char node;
        TShiftState shift;
        const char* selected;
    } kClicks[] = {
        {'c', {ssShift}, "abc"}, {'b', {ssShift}, "ab"},  {'g', {ssCtrl}, "abg"}, {'d', {ssCtrl, ssShift}, "abdfg"},
        {'f', {ssCtrl}, "abdg"}, {'c', {ssShift}, "cdf"}, {'a', {}, "acdf"},      {'b', {ssShift}, "ab"}};
    for (const auto& click : kClicks) {
        tree.HandleClickSelection(tree[click.node], click.shift, /*drag_pending=*/false);
        EXPECT_EQ(tree.Selected(), click.selected);
    }
    tree.HandleClickSelection(tree['a'], {ssCtrl}, /*drag_pending=*/true);
    EXPECT_EQ(tree.Selected(), "ab");
    EXPECT_TRUE(tree.States().Has(tsToggleFocusedSelection));
}

TEST(Selection, ToggledRangesSwingAroundTheAnchor) {
    LetterTree tree("a b c d[x] e f");
    tree.SetOption(toMultiSelect);
    tree.SetNodeSelected(tree['c'], true);
    for (const auto& [from, to, selected] :
         {std::tuple{'c', 'f', "cdef"}, {'f', 'd', "cd"}, {'d', 'a', "abc"}, {'a', 'b', "bc"}}) {
        tree.ToggleSelectionRange(tree[from], tree[to]);
        EXPECT_EQ(tree.Selected(), selected);
        EXPECT_EQ(tree.RangeAnchor(), tree['c']);
    }
    tree.UnselectNodeRange(nullptr, tree['b']);
    EXPECT_EQ(tree.Selected(), "c");
}

TEST(Focus, AsksThenTellsAndExpandsAutomatically) {
    LetterTree tree("a[b] c[d] e");
    tree.SetOption(toAutoExpand);
    tree.OnFocusChanging = [&](auto&, PLazyNode from, PLazyNode to, TColumnIndex, TColumnIndex, bool& allowed) {
        tree.Log({tree.Letter(from), '>', tree.Letter(to)});
        allowed = to != tree['e'];
    };
    tree.OnFocusChanged = tree.Logger("");
    for (char letter : {'a', 'a', 'e', 'c'}) tree.MoveFocusTo(tree[letter]);
    EXPECT_EQ(tree.TakeLog(), "->a a a>e a>c c");
    EXPECT_EQ(tree.Outline(), "a[b] c(d) e");
    EXPECT_EQ(tree.RangeAnchor(), tree['c']);
}

TEST(Focus, AnEditThatCannotFinishHoldsItButNotOnARemovedNode) {
    LetterTree tree("b a");
    tree.MoveFocusTo(tree['a']);
    tree.DoStateChange({tsEditing});
    tree.MoveFocusTo(tree['b']);
    EXPECT_EQ(tree.FocusedNode(), tree['a']);
    tree.RemoveNode(tree['a']);
    EXPECT_EQ(tree.FocusedNode(), nullptr);
    EXPECT_FALSE(tree.IsEditingNode());
}

/// A character for each node: unchecked, checked or mixed.
std::string Checks(const LetterTree& tree) {
    std::string checks;
    for (PLazyNode node : Recount(tree).nodes) checks += "..xx~~"[node->CheckState];
    return checks;
}

TEST(Checks, TriStateBoxesFollowAndLeadWithOneEventEach) {
    LetterTree tree("a(b(c(d e)) f)");
    for (PLazyNode node : Recount(tree).nodes) node->CheckType = ctTriStateBox;
    tree.OnChecking = tree.Logger("?");
    tree.OnChecked = tree.Logger("!");
    tree.SetNodeCheckState(tree['d'], csCheckedNormal);
    tree.SetNodeCheckState(tree['d'], csCheckedNormal);
    EXPECT_EQ(tree.TakeLog(), "?d ?c ?b ?a !a !b !c !d");
    EXPECT_EQ(Checks(tree), "~~~x..");
    tree.SetNodeCheckState(tree['e'], csCheckedNormal);
    EXPECT_EQ(Checks(tree), "~xxxx.");
    tree.SetNodeCheckState(tree['a'], csUncheckedNormal);
    EXPECT_EQ(Checks(tree), "......");

    tree.OnChecking = [&](auto&, PLazyNode node, TCheckState&, bool& allowed) { allowed = node != tree['e']; };
    tree.SetNodeCheckState(tree['a'], csCheckedNormal);
    EXPECT_EQ(Checks(tree), "~~~x.x");

    tree.OnChecked = [](auto&, PLazyNode) { throw HandlerFailure(); };
    EXPECT_THROW(tree.SetNodeCheckState(tree['d'], csUncheckedNormal), HandlerFailure);
    EXPECT_FALSE(tree.States().Has(tsCheckPropagation));
}

TEST(Checks, ARadioButtonSilentlyUnchecksItsGroup) {
    LetterTree tree("a b c");
    tree['a']->CheckType = tree['b']->CheckType = ctRadio;
    tree['c']->CheckType = ctCheckBox;
    tree.OnChecked = tree.Logger("");
    for (char letter : {'c', 'a', 'b', 'b'}) {
        tree.SetNodeCheckState(tree[letter], tree.NextCheckState(tree[letter]->CheckType, tree[letter]->CheckState));
    }
    EXPECT_EQ(Checks(tree), ".xx");
    EXPECT_EQ(tree.TakeLog(), "c a b");
}

}  // namespace
}  // namespace reelpost::tree
