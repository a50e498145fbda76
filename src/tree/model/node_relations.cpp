#include "tree/model/node_relations.h"

namespace reelpost::tree {

bool AncestorsShowNode(PLazyNode node) {
    for (; !IsRoot(node); node = node->Parent) {
        if (node->Parent == nullptr || !node->Parent->States.HasAll({nsExpanded, nsVisible})) return false;
    }
    return true;
}

PLazyNode GetVisibleExpandedAncestor(PLazyNode node) {
    if (!IsRow(node)) return node;
    PLazyNode nearest = node->Parent;
    for (PLazyNode above = node->Parent; IsRow(above); above = above->Parent) {
        if (!above->States.HasAll({nsExpanded, nsVisible})) nearest = above->Parent;
    }
    return nearest;
}

bool IsDescendantOf(PLazyNode node, PLazyNode ancestor) {
    if (node == nullptr) return false;
    for (PLazyNode above = node->Parent; above != nullptr; above = above->Parent) {
        if (above == ancestor) return true;
    }
    return false;
}

int GetNodeLevel(PLazyNode node) {
    int level = 0;
    for (; node != nullptr && IsRow(node->Parent); node = node->Parent) ++level;
    return level;
}

int CompareDocumentOrder(PLazyNode a, PLazyNode b) {
    if (a == b) return 0;
    if (IsRoot(a) || IsRoot(b)) return IsRoot(a) ? -1 : 1;
    const int deeper = GetNodeLevel(a) - GetNodeLevel(b);
    for (int i = 0; i < deeper; ++i) a = a->Parent;
    for (int i = 0; i > deeper; --i) b = b->Parent;
    if (a == b) return deeper > 0 ? 1 : -1;
    while (a->Parent != b->Parent) {
        a = a->Parent;
        b = b->Parent;
    }
    return static_cast<int>(a->Index - b->Index);
}

PLazyNode VisibleFrom(PLazyNode node) {
    while (node != nullptr && !node->States.Has(nsVisible)) node = node->NextSibling;
    return node;
}

PLazyNode VisibleBackFrom(PLazyNode node) {
    while (node != nullptr && !node->States.Has(nsVisible)) node = node->PrevSibling;
    return node;
}

PLazyNode NodeAfterSubtree(PLazyNode node) {
    for (; IsRow(node); node = node->Parent) {
        if (node->NextSibling != nullptr) return node->NextSibling;
    }
    return nullptr;
}

PLazyNode NextShown(PLazyNode node) {
    PLazyNode next = node->States.Has(nsExpanded) ? VisibleFrom(node->FirstChild) : nullptr;
    for (; next == nullptr && IsRow(node); node = node->Parent) next = VisibleFrom(node->NextSibling);
    return next;
}

uint32_t CountShownBelow(PLazyNode node) {
    if (!node->States.Has(nsExpanded)) return 0;
    uint32_t count = 0;
    for (PLazyNode child = VisibleFrom(node->FirstChild); child != nullptr; child = VisibleFrom(child->NextSibling)) {
        count += 1 + CountShownBelow(child);
    }
    return count;
}

uint32_t ChildrenHeight(PLazyNode node) {
    uint32_t height = 0;
    for (PLazyNode child = VisibleFrom(node->FirstChild); child != nullptr; child = VisibleFrom(child->NextSibling)) {
        height += child->TotalHeight;
    }
    return height;
}

}  // namespace reelpost::tree
