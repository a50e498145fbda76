#pragma once

#include "tree/model/model_part.h"
#include "tree/model/record_pool.h"

namespace reelpost::tree {

/// Owns the nodes: makes, links, unlinks and frees them. The totals, the indexes and the count of shown nodes are
/// right whenever the application's code runs, so a handler may look at the tree, or throw.
class NodeStore : public ModelPart {
public:
    static constexpr uint16_t kStandardHeight = 18;
    static constexpr int kUnknownDataSize = -1;

    NodeStore(TreeModel& model, TreeHost& host);
    ~NodeStore();

    /// Null for null and for a node that is not linked yet.
    static TreeModel* OwnerOf(PLazyNode node);
    PLazyNode RootNode() const { return root_; }
    uint32_t VisibleCount() const { return visible_count_; }

    size_t ReserveNodeDataArea(size_t size);
    int NodeDataSize() const { return data_size_; }
    void SetNodeDataSize(int size);
    void* NodeData(PLazyNode node) const;
    /// The height of new nodes, which the root always has.
    uint32_t DefaultNodeHeight() const { return default_height_; }
    void StoreDefaultNodeHeight(uint32_t height);

    PLazyNode CreateNodeRecord();
    void FreeNodeRecord(PLazyNode node);

    void LinkNode(PLazyNode node, PLazyNode destination, TTreeNodeAttachMode mode);
    PLazyNode UnlinkNode(PLazyNode node, bool keep_focus, bool reindex);
    void AppendChildren(PLazyNode parent, uint32_t count);
    /// Links the same children anew, in the given order.
    void ReorderChildren(PLazyNode parent, const TNodeArray& children);
    /// Numbers `node` and its later siblings.
    static void Renumber(PLazyNode node, uint32_t first_index);

    void RemoveNode(PLazyNode node, bool reindex);
    void RemoveChildren(PLazyNode node, bool reset_has_children);
    void DeleteAllNodes();

    /// These change what a node shows and carry the difference up to the root. Nothing is repainted.
    void SetExpanded(PLazyNode node, bool expanded);
    void SetHeight(PLazyNode node, uint16_t height);
    void SetStates(PLazyNode node, TNodeStateFlags states);

    /// Sees to the parent's `nsAllChildrenHidden`, now or when the update ends.
    void ChildVisibilityChanged(PLazyNode parent);

private:
    friend class NodeWatch;

    void SetUpRootNode();
    /// The size of a row's record; asks the application for its data size the first time.
    size_t RecordSize();
    PLazyNode InitializeRecord(void* record) const;
    size_t DataOffset() const;
    static void AddToTotalCount(PLazyNode node, int64_t difference);
    static void AddToTotalHeight(PLazyNode node, int64_t difference);
    /// Adds a linked node's share to what its ancestors show, or with a `sign` of -1 takes it off.
    void AccountForRows(PLazyNode node, int sign);
    void Unselect(PLazyNode node);
    void RefreshAfterRemoval(TPoint offsets_before);

    RecordPool pool_;
    PLazyNode root_ = nullptr;
    /// Where the next area goes, and where the last one ends, behind the fixed part.
    size_t reserved_size_ = 0;
    size_t reserved_end_ = 0;
    size_t root_tail_size_ = 0;
    int data_size_ = kUnknownDataSize;
    uint32_t default_height_ = kStandardHeight;
    uint32_t visible_count_ = 0;
    std::vector<PLazyNode*> watches_;
};

/// A node pointer to hold across a call of the application's code: it turns null when the node is freed.
class NodeWatch {
public:
    NodeWatch(NodeStore& store, PLazyNode node) : store_(store), node_(node) { store_.watches_.push_back(&node_); }
    NodeWatch(const NodeWatch&) = delete;
    ~NodeWatch() { std::erase(store_.watches_, &node_); }

    PLazyNode Get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

private:
    NodeStore& store_;
    PLazyNode node_;
};

}  // namespace reelpost::tree
