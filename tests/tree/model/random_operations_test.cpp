#include <random>

#include "letter_tree.h"
#include "platform/base/memory_stream.h"

namespace reelpost::tree {
namespace {

/// Works two trees at random. Their handlers grow nodes on demand, refuse now and then, and sometimes throw.
class RandomOperations : public testing::TestWithParam<int> {
protected:
    RandomOperations() {
        for (LetterTree& tree : trees_) Wire(tree);
    }
    ~RandomOperations() override { failing_ = false; }

    uint32_t Below(uint32_t limit) { return random_() % limit; }
    bool OneIn(uint32_t odds) { return Below(odds) == 0; }
    TTreeNodeAttachMode AnyMode() { return static_cast<TTreeNodeAttachMode>(Below(amAddChildLast + 1)); }
    PLazyNode AnyNode(const LetterTree& tree) {
        const TNodeArray nodes = Recount(tree).nodes;
        return nodes.empty() || OneIn(40) ? nullptr : nodes[Below(nodes.size())];
    }

    void Wire(LetterTree& tree) {
        tree.SetOption(toMultiSelect);
        tree.SetOption(toInitOnSave, false);
        // Reading the letter lets AddressSanitizer see a freed node.
        const auto touch = [this, &tree](auto&, PLazyNode node, auto&&...) {
            letters_seen_ += tree.Letter(node);
            if (failing_ && OneIn(150)) throw HandlerFailure();
        };
        tree.OnChange = tree.OnExpanded = tree.OnCollapsed = tree.OnChecked = tree.OnNodeMoved = touch;
        tree.OnFreeNode = [this](auto&, PLazyNode) {
            if (failing_ && OneIn(150)) throw HandlerFailure();
        };
        tree.OnStructureChange = touch;
        tree.OnFocusChanged = touch;
        tree.OnExpanding = tree.OnCollapsing = [this](auto&, PLazyNode, bool& allowed) { allowed = !OneIn(10); };
        tree.OnInitNode = [this, &tree](auto&, PLazyNode, PLazyNode node, TLazyNodeInitStates& states) {
            *tree.NodeData<char>(node) = 'a' + Below(26);
            node->CheckType = static_cast<TNodeCheckType>(Below(ctRadio + 1));
            states.Set(ivsHasChildren, OneIn(5));
            states.Set(ivsExpanded, OneIn(3));
            states.Set(ivsSelected, OneIn(10));
        };
        tree.OnInitChildren = [this](auto&, PLazyNode, uint32_t& count) { count = Below(4); };
        tree.OnCompareNodes = [&tree](auto&, PLazyNode a, PLazyNode b, TColumnIndex, int& result) {
            result = tree.Letter(a) - tree.Letter(b);
        };
    }

    void Paste(LetterTree& from, LetterTree& to, PLazyNode target) {
        TMemoryStream stream;
        from.WriteNodesForTransfer(stream, /*for_clipboard=*/false);
        stream.SetPosition(0);
        const auto update = to.UpdateScope();
        while (stream.Remaining() > 0) to.InsertStreamedNode(stream, 2, target, AnyMode());
    }

    void Operate(LetterTree& tree, LetterTree& other) {
        PLazyNode node = AnyNode(tree), second = AnyNode(tree);
        const bool large = tree.RootNode()->TotalCount > 150;
        switch (Below(22)) {
            case 0:
            case 1: return tree.ChangeChildCount(node, Below(6));
            case 2: return tree.SetRootNodeCount(tree.RootNodeCount() + 2);
            case 3: return tree.RemoveNode(node);
            case 4: return large ? tree.DeleteSelection() : tree.EnsureNodeInitialized(node, OneIn(2));
            case 5: tree.MoveNode(node, second, AnyMode(), OneIn(3)); return;
            case 6: tree.MoveNode(node, AnyNode(other), AnyMode(), OneIn(3)); return;
            case 7:
            case 8: return tree.ToggleExpansion(node);
            case 9: return OneIn(3) ? tree.CollapseAll(node) : tree.ExpandAll(node);
            case 10: return tree.ChangeNodeHeight(node, 1 + Below(40));
            case 11: return tree.SetNodeSelected(node, !OneIn(3));
            case 12: return tree.SelectNodeRange(node, second, OneIn(2));
            case 13: return OneIn(2) ? tree.ToggleSelectionRange(node, second) : tree.UnselectNodeRange(node, second);
            case 14: return tree.MoveFocusTo(node);
            case 15:
                return OneIn(2) ? tree.SortTree(0, sdDescending, OneIn(2)) : tree.SortChildren(node, 0, sdAscending);
            case 16: return large ? tree.RemoveChildren(node) : Paste(OneIn(2) ? tree : other, tree, node);
            case 17: return node != nullptr ? tree.SetNodeVisible(node, OneIn(2)) : tree.DeleteAllNodes();
            case 18: return OneIn(2) ? tree.ReinitializeNode(node, OneIn(2)) : tree.ResetNodeToUninitialized(node);
            case 19: return tree.SetNodeCheckState(node, OneIn(2) ? csCheckedNormal : csUncheckedNormal);
            case 20: return tree.UpdateCount() > 0 ? tree.EndTreeUpdate() : tree.BeginTreeUpdate();
            default:
                tree.SetOption(
                    std::array{toAutoSort, toAutoExpand, toAutoFreeOnCollapse, toAutoScrollOnExpand}[Below(4)],
                    OneIn(3));
                tree.SetOption(toReadOnly, OneIn(30));
        }
    }

    bool FindsAnyRow(LetterTree& tree, const TNodeArray& rows) {
        const size_t row = Below(rows.size());
        int top = 0, found_top = -1;
        for (size_t above = 0; above < row; ++above) top += rows[above]->NodeHeight;
        const int y = top + Below(rows[row]->NodeHeight);
        return tree.NodeAtPosition(0, y, /*relative=*/false, found_top) == rows[row] && found_top == top;
    }

    std::mt19937 random_{static_cast<unsigned>(GetParam())};
    bool failing_ = true;
    size_t letters_seen_ = 0;
    LetterTree trees_[2];
};

TEST_P(RandomOperations, LeaveWhatARecountFinds) {
    size_t most_rows = 0;
    for (int step = 0; step < 3000; ++step) {
        const int side = Below(2);
        try {
            Operate(trees_[side], trees_[1 - side]);
        } catch (const HandlerFailure&) {
        } catch (const ELazyTreeError& error) {
            ASSERT_EQ(error.HelpContext, 2001);
        }
        for (LetterTree& tree : trees_) {
            const Recount recount(tree);
            ASSERT_EQ(recount.fault, "") << "step " << step;
            most_rows = std::max(most_rows, recount.rows.size());
            PLazyNode row = tree.GetFirstVisibleNodeNoInit();
            for (PLazyNode expected : recount.rows)
                ASSERT_EQ(std::exchange(row, tree.GetNextVisibleNodeNoInit(row)), expected);
            ASSERT_EQ(row, nullptr);
            ASSERT_TRUE(recount.rows.empty() || FindsAnyRow(tree, recount.rows)) << "step " << step;
        }
    }
    EXPECT_GT(most_rows, 30u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperations, testing::Range(0, 12));

}  // namespace
}  // namespace reelpost::tree
