#pragma once

#include "tree/model/lazy_node.h"

// How existing nodes stand to each other. Nothing here initialises or changes a node.
namespace reelpost::tree {

inline bool IsRoot(PLazyNode node) { return node->NextSibling == node; }
/// Whether it is a node that can be shown: neither null nor the root.
inline bool IsRow(PLazyNode node) { return node != nullptr && !IsRoot(node); }
/// The application never sees the root.
inline PLazyNode NullIfRoot(PLazyNode node) { return IsRow(node) ? node : nullptr; }

bool AncestorsShowNode(PLazyNode node);
inline bool IsFullyVisible(PLazyNode node) { return node->States.Has(nsVisible) && AncestorsShowNode(node); }
/// The nearest ancestor that is shown and expanded, or else the root.
PLazyNode GetVisibleExpandedAncestor(PLazyNode node);

bool IsDescendantOf(PLazyNode node, PLazyNode ancestor);
/// 0 for a top-level node, the root and null.
int GetNodeLevel(PLazyNode node);
/// Negative when `a` comes first, as a node does before its descendants.
int CompareDocumentOrder(PLazyNode a, PLazyNode b);

/// The first visible one of `node` and its later, or earlier, siblings.
PLazyNode VisibleFrom(PLazyNode node);
PLazyNode VisibleBackFrom(PLazyNode node);

/// What follows the node's subtree in document order.
PLazyNode NodeAfterSubtree(PLazyNode node);
inline PLazyNode NextInDocument(PLazyNode node) {
    return node->FirstChild != nullptr ? node->FirstChild : NodeAfterSubtree(node);
}
/// The row below a shown node; for the root, the first row.
PLazyNode NextShown(PLazyNode node);

/// The rows that the node shows below itself, were it shown.
uint32_t CountShownBelow(PLazyNode node);
/// What the children add to the node's total height while it is expanded.
uint32_t ChildrenHeight(PLazyNode node);

}  // namespace reelpost::tree
