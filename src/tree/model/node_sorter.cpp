#include "tree/model/node_sorter.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

bool NodeSorter::EndEditing() {
    if (InState(tsEditPending)) {
        host_.StopTreeTimer(kEditTimer);
        host_.DoStateChange({}, {tsEditPending});
    }
    return !InState(tsEditing) || host_.FinishEditing();
}

void NodeSorter::SortChildren(PLazyNode node, SortOrder order, bool do_init) {
    model_.cache.Stop();
    if (!EndEditing()) return;
    node = RootIfNull(node);
    if (do_init) model_.expander.EnsureChildrenInitialized(node, /*recursive=*/false);
    if (node->ChildCount > 1) Reorder(node, order);
    Refresh();
}

void NodeSorter::Reorder(PLazyNode parent, SortOrder order) {
    // Sorted aside: the chain stays whole while the application compares, and if it throws.
    TNodeArray children, scratch(parent->ChildCount / 2);
    children.reserve(parent->ChildCount);
    for (PLazyNode child = parent->FirstChild; child != nullptr; child = child->NextSibling) children.push_back(child);
    MergeSort(children, scratch, order);
    if (children.size() == parent->ChildCount) model_.store.ReorderChildren(parent, children);
}

// The standard sorts demand a consistent order, which an application's handler need not give.
void NodeSorter::MergeSort(std::span<PLazyNode> nodes, std::span<PLazyNode> scratch, SortOrder order) {
    if (nodes.size() < 2) return;
    const auto front = nodes.first(nodes.size() / 2), back = nodes.subspan(front.size());
    MergeSort(front, scratch, order);
    MergeSort(back, scratch, order);

    const auto a_end = std::ranges::copy(front, scratch.begin()).out;
    auto a = scratch.begin(), b = back.begin(), out = nodes.begin();
    while (a != a_end && b != back.end()) {
        const int result = host_.DoCompareNodes(*a, *b, order.column);
        const bool b_first = order.direction == sdAscending ? result > 0 : result < 0;
        *out++ = b_first ? *b++ : *a++;
    }
    std::copy(a, a_end, out);
}

void NodeSorter::SortTree(SortOrder order, bool do_init) {
    {
        const auto quiet = model_.notifier.QuietScope();
        for (PLazyNode node = order.column >= kNoColumn ? Root() : nullptr; node != nullptr;) {
            if (do_init) model_.expander.Initialized(node);
            const bool sorted = node->States.Has(nsInitialized);
            if (sorted) host_.SortChildren(node, order.column, order.direction, do_init);
            node = sorted ? NextInDocument(node) : NodeAfterSubtree(node);
        }
    }
    // Initialising may have added rows, and selected some.
    if (!Updating()) host_.UpdateBothScrollBars(true);
    Refresh();
    model_.notifier.ReschedulePending();
}

void NodeSorter::Refresh() {
    if (Updating()) return;
    host_.RequestCacheValidation();
    host_.InvalidateClient();
}

}  // namespace reelpost::tree
