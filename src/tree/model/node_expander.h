#pragma once

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// Initialises nodes and makes their children on demand; expands and collapses them, and changes their heights.
class NodeExpander : public ModelPart {
public:
    using ModelPart::ModelPart;

    void InitializeNode(PLazyNode node);
    void InitNodeChildren(PLazyNode node);
    /// Answers its argument, which may be null.
    PLazyNode Initialized(PLazyNode node) {
        if (node != nullptr && !node->States.Has(nsInitialized)) host_.InitializeNode(node);
        return node;
    }
    /// Makes the records of children that the node is so far only said to have.
    void EnsureChildRecords(PLazyNode node) {
        if (node->ChildCount == 0 && node->States.Has(nsHasChildren)) host_.InitNodeChildren(node);
    }
    void EnsureNodeInitialized(PLazyNode node, bool recursive);
    void EnsureChildrenInitialized(PLazyNode node, bool recursive);
    void ReinitializeNode(PLazyNode node, bool recursive);
    void ReinitializeChildren(PLazyNode node, bool recursive);
    void ResetNodeToUninitialized(PLazyNode node);

    void ChangeChildCount(PLazyNode node, uint32_t count);
    uint32_t RootNodeCount() const;
    void SetRootNodeCount(uint32_t count);
    /// Makes the top-level nodes that were asked for while the tree was loading.
    void ApplyLoadedRootNodeCount();

    void ToggleExpansion(PLazyNode node);
    void ExpandAll(PLazyNode node);
    void CollapseAll(PLazyNode node);

    uint32_t NodeHeightOf(PLazyNode node);
    void ChangeNodeHeight(PLazyNode node, uint32_t height);
    void SetDefaultNodeHeight(uint32_t height);

    static void UpdateAllChildrenHiddenFlag(PLazyNode node);
    void UpdateAllChildrenHiddenFlags();

private:
    void AddChildren(PLazyNode node, uint32_t count);
    /// Both answer whether the application allowed it and left the node alive.
    bool Expand(PLazyNode node);
    bool Collapse(PLazyNode node);
    bool Animates() const;
    void ShowToggled(PLazyNode node, int offset_before);

    uint32_t loaded_root_count_ = 0;
};

}  // namespace reelpost::tree
