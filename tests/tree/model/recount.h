#pragma once

#include <string>

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

/// Counts a tree the naive way and compares that with what it keeps.
class Recount {
public:
    explicit Recount(const TBaseLazyTree& tree) : tree_(tree) {
        Visit(tree.RootNode(), /*shown=*/true);
        Expect(rows.size() == tree.VisibleCount(), "visible count");
        Expect(selected_ == tree.SelectedCount(), "selected count");
        Expect(tree.FocusedNode() == nullptr || met_focus_, "focused node");
        Expect(tree.RangeAnchor() == nullptr || met_anchor_, "range anchor");
        Expect(tree.UpdateCount() > 0 || !tree.States().Has(tsUpdating), "updating state");
    }

    /// Empty when all agrees.
    std::string fault;
    /// In document order.
    TNodeArray nodes, rows;

private:
    void Expect(bool holds, const char* what) {
        if (!holds && fault.empty()) fault = what;
    }

    void Visit(PLazyNode node, bool shown) {
        uint32_t count = 1, height = node->NodeHeight, index = 0;
        PLazyNode previous = nullptr;
        for (PLazyNode child = node->FirstChild; child != nullptr; previous = child, child = child->NextSibling) {
            Expect(child->Parent == node && child->PrevSibling == previous, "links");
            Expect(child->Index == index++, "index");
            const bool adds_rows = node->States.Has(nsExpanded) && child->States.Has(nsVisible);
            nodes.push_back(child);
            if (shown && adds_rows) rows.push_back(child);
            Visit(child, shown && adds_rows);
            count += child->TotalCount;
            if (adds_rows) height += child->TotalHeight;
        }
        Expect(node->LastChild == previous && node->ChildCount == index, "child count");
        Expect(node->TotalCount == count, "total count");
        Expect(node->TotalHeight == height, "total height");
        Expect(index == 0 || node->States.Has(nsHasChildren), "has-children flag");
        Expect(!node->States.HasAny({nsCheckChanging, nsBeingDeleted, nsClearingChildren, nsToggling}),
               "passing flags");
        selected_ += node->States.Has(nsSelected);
        met_focus_ |= node == tree_.FocusedNode();
        met_anchor_ |= node == tree_.RangeAnchor();
    }

    const TBaseLazyTree& tree_;
    int selected_ = 0;
    bool met_focus_ = false;
    bool met_anchor_ = false;
};

}  // namespace reelpost::tree
