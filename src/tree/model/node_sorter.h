#pragma once

#include <span>

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// Sorts siblings. Equal nodes keep their order in both directions.
class NodeSorter : public ModelPart {
public:
    using ModelPart::ModelPart;

    void SortChildren(PLazyNode node, SortOrder order, bool do_init);
    void SortTree(SortOrder order, bool do_init);

private:
    bool EndEditing();
    void Reorder(PLazyNode parent, SortOrder order);
    void MergeSort(std::span<PLazyNode> nodes, std::span<PLazyNode> scratch, SortOrder order);
    void Refresh();
};

}  // namespace reelpost::tree
