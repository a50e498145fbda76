#pragma once

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// Moves nodes within their tree, or by way of a stream into another.
class NodeMover : public ModelPart {
public:
    using ModelPart::ModelPart;

    bool MoveNode(PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode, bool children_only);

private:
    void MoveChildren(PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode);
    void MoveOne(PLazyNode node, PLazyNode target, TTreeNodeAttachMode mode, bool reindex);
    void CopyInto(TreeModel& other, PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode, bool children_only);
};

}  // namespace reelpost::tree
