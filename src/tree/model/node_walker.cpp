#include "tree/model/node_walker.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

PLazyNode NodeWalker::Visit(PLazyNode node, Init init) {
    return init == Init::kYes ? model_.expander.Initialized(node) : node;
}

bool NodeWalker::HasChildren(PLazyNode parent, Init init) {
    if (init == Init::kYes && IsRow(parent)) model_.expander.EnsureChildRecords(Visit(parent, init));
    return parent->ChildCount > 0;
}

PLazyNode NodeWalker::FirstChild(PLazyNode parent, Init init) {
    parent = RootIfNull(parent);
    return HasChildren(parent, init) ? Visit(parent->FirstChild, init) : nullptr;
}

PLazyNode NodeWalker::LastChild(PLazyNode parent, Init init) {
    parent = RootIfNull(parent);
    return HasChildren(parent, init) ? Visit(parent->LastChild, init) : nullptr;
}

PLazyNode NodeWalker::Last(PLazyNode parent, Init init) {
    PLazyNode last = nullptr;
    for (PLazyNode run = LastChild(parent, init); run != nullptr; run = LastChild(run, init)) last = run;
    return last;
}

PLazyNode NodeWalker::Next(PLazyNode node, Init init) {
    if (node == nullptr) return nullptr;
    if (init == Init::kYes) model_.expander.EnsureChildRecords(node);
    return Visit(NextInDocument(node), init);
}

PLazyNode NodeWalker::Previous(PLazyNode node, Init init) {
    if (!IsRow(node)) return nullptr;
    PLazyNode sibling = node->PrevSibling;
    if (sibling == nullptr) return Visit(NullIfRoot(node->Parent), init);
    PLazyNode deepest = Last(sibling, init);
    return deepest != nullptr ? deepest : sibling;
}

PLazyNode NodeWalker::NextSibling(PLazyNode node, Init init) {
    return IsRow(node) ? Visit(node->NextSibling, init) : nullptr;
}

PLazyNode NodeWalker::PreviousSibling(PLazyNode node, Init init) {
    return IsRow(node) ? Visit(node->PrevSibling, init) : nullptr;
}

PLazyNode NodeWalker::NextVisibleSibling(PLazyNode node, Init init) {
    do {
        node = NextSibling(node, init);
    } while (node != nullptr && !node->States.Has(nsVisible));
    return node;
}

PLazyNode NodeWalker::PreviousVisibleSibling(PLazyNode node, Init init) {
    do {
        node = PreviousSibling(node, init);
    } while (node != nullptr && !node->States.Has(nsVisible));
    return node;
}

PLazyNode NodeWalker::FirstVisibleChild(PLazyNode parent, Init init) {
    PLazyNode child = FirstChild(parent, init);
    return child == nullptr || child->States.Has(nsVisible) ? child : NextVisibleSibling(child, init);
}

PLazyNode NodeWalker::LastVisibleChild(PLazyNode parent, Init init) {
    if (IsRow(parent) && !(parent->States.Has(nsExpanded) && IsFullyVisible(parent))) return nullptr;
    PLazyNode child = LastChild(parent, init);
    return child == nullptr || child->States.Has(nsVisible) ? child : PreviousVisibleSibling(child, init);
}

PLazyNode NodeWalker::LastVisible(PLazyNode parent, Init init) {
    PLazyNode last = nullptr;
    for (PLazyNode run = LastVisibleChild(parent, init); run != nullptr; run = LastVisibleChild(run, init)) last = run;
    return last;
}

PLazyNode NodeWalker::NextVisible(PLazyNode node, Init init) {
    if (node == nullptr) return nullptr;
    if (!IsFullyVisible(node)) node = GetVisibleExpandedAncestor(node);
    PLazyNode next = node->States.Has(nsExpanded) ? FirstVisibleChild(node, init) : nullptr;
    for (; next == nullptr && IsRow(node); node = node->Parent) next = NextVisibleSibling(node, init);
    return next;
}

PLazyNode NodeWalker::PreviousVisible(PLazyNode node, Init init) {
    if (!IsRow(node)) return nullptr;
    const bool shown = IsFullyVisible(node);
    PLazyNode branch = shown ? PreviousVisibleSibling(node, init) : NullIfRoot(GetVisibleExpandedAncestor(node));
    if (branch == nullptr) return shown ? Visit(NullIfRoot(node->Parent), init) : nullptr;
    PLazyNode deepest = LastVisible(branch, init);
    return deepest != nullptr ? deepest : branch;
}

PLazyNode NodeWalker::NextWith(TNodeStateFlag flag, PLazyNode node) const {
    node = RootIfNull(node);
    do {
        node = NextInDocument(node);
    } while (node != nullptr && !node->States.Has(flag));
    return node;
}

TNodeArray NodeWalker::Collect(TNodeStateFlag flag, bool topmost_only) const {
    TNodeArray nodes;
    for (PLazyNode node = Root()->FirstChild; node != nullptr;) {
        const bool taken = node->States.Has(flag);
        if (taken) nodes.push_back(node);
        node = taken && topmost_only ? NodeAfterSubtree(node) : NextInDocument(node);
    }
    return nodes;
}

}  // namespace reelpost::tree
