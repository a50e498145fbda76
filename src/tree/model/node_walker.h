#pragma once

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// Whether a walk initialises the nodes that it passes and makes their children.
enum class Init { kNo, kYes };

/// Walks in document order: a node, its subtree, its next sibling. Where a parent is asked for, null is the root.
class NodeWalker : public ModelPart {
public:
    using ModelPart::ModelPart;

    PLazyNode FirstChild(PLazyNode parent, Init init);
    PLazyNode LastChild(PLazyNode parent, Init init);
    /// The deepest last descendant.
    PLazyNode Last(PLazyNode parent, Init init);
    PLazyNode Next(PLazyNode node, Init init);
    PLazyNode Previous(PLazyNode node, Init init);
    PLazyNode NextSibling(PLazyNode node, Init init);
    PLazyNode PreviousSibling(PLazyNode node, Init init);

    PLazyNode FirstVisibleChild(PLazyNode parent, Init init);
    PLazyNode LastVisibleChild(PLazyNode parent, Init init);
    PLazyNode LastVisible(PLazyNode parent, Init init);
    PLazyNode NextVisible(PLazyNode node, Init init);
    PLazyNode PreviousVisible(PLazyNode node, Init init);
    PLazyNode NextVisibleSibling(PLazyNode node, Init init);
    PLazyNode PreviousVisibleSibling(PLazyNode node, Init init);

    /// The next existing node that has the flag; after null, the first.
    PLazyNode NextWith(TNodeStateFlag flag, PLazyNode node) const;
    /// Every node that has the flag, or only those without such an ancestor.
    TNodeArray Collect(TNodeStateFlag flag, bool topmost_only) const;

private:
    PLazyNode Visit(PLazyNode node, Init init);
    bool HasChildren(PLazyNode parent, Init init);
};

}  // namespace reelpost::tree
