#include "tree/model/node_store.h"

#include <cstring>

#include "tree/model/node_space.h"
#include "tree/model/tree_model.h"

namespace reelpost::tree {

namespace {

/// The root is preceded by its owner, which every node can thus find.
struct RootBlock {
    TreeModel* owner;
    TLazyNode node;
};

RootBlock* BlockOf(PLazyNode root) {
    return reinterpret_cast<RootBlock*>(reinterpret_cast<std::byte*>(root) - offsetof(RootBlock, node));
}

/// The root lies in the node space too, since its children link to it.
RootBlock* AllocateRoot(size_t tail_size) {
    return new (NodeSpace::Allocate(sizeof(RootBlock) + tail_size)) RootBlock();
}

void FreeRoot(PLazyNode root, size_t tail_size) {
    NodeSpace::Free(reinterpret_cast<std::byte*>(BlockOf(root)), sizeof(RootBlock) + tail_size);
}

/// Puts `node` into its parent's chain after `previous`, or first.
void Chain(PLazyNode node, PLazyNode parent, PLazyNode previous) {
    NodeLink<TLazyNode>& forward = previous != nullptr ? previous->NextSibling : parent->FirstChild;
    node->Parent = parent;
    node->PrevSibling = previous;
    node->NextSibling = forward;
    (forward != nullptr ? forward->PrevSibling : parent->LastChild) = node;
    forward = node;
    ++parent->ChildCount;
}

void Unchain(PLazyNode node) {
    PLazyNode parent = node->Parent;
    (node->PrevSibling != nullptr ? node->PrevSibling->NextSibling : parent->FirstChild) = node->NextSibling;
    (node->NextSibling != nullptr ? node->NextSibling->PrevSibling : parent->LastChild) = node->PrevSibling;
    --parent->ChildCount;
}

struct Place {
    PLazyNode parent;
    PLazyNode previous;
};

Place PlaceFor(PLazyNode destination, TTreeNodeAttachMode mode) {
    // The root has no siblings: before it is the top of the tree, after it the bottom.
    if (IsRow(destination) && mode == amInsertBefore) return {destination->Parent, destination->PrevSibling};
    if (IsRow(destination) && mode == amInsertAfter) return {destination->Parent, destination};
    return {destination, mode == amAddChildFirst || mode == amInsertBefore ? nullptr : destination->LastChild};
}

}  // namespace

NodeStore::NodeStore(TreeModel& model, TreeHost& host) : ModelPart(model, host) { SetUpRootNode(); }

NodeStore::~NodeStore() {
    // Nodes are left only when a handler failed while the tree deleted them.
    for (PLazyNode node = root_; node != root_ || root_->FirstChild != nullptr;) {
        while (node->FirstChild != nullptr) node = node->FirstChild;
        Unchain(node);
        pool_.Free(std::exchange(node, node->Parent));
    }
    FreeRoot(root_, root_tail_size_);
}

void NodeStore::SetUpRootNode() {
    RootBlock* block = AllocateRoot(reserved_end_);
    if (root_ != nullptr) FreeRoot(root_, root_tail_size_);
    root_tail_size_ = reserved_end_;
    block->owner = &model_;
    root_ = &block->node;
    root_->PrevSibling = root_->NextSibling = root_;
    root_->States = {nsInitialized, nsExpanded, nsHasChildren, nsVisible};
    root_->TotalHeight = root_->NodeHeight = default_height_;
}

TreeModel* NodeStore::OwnerOf(PLazyNode node) {
    while (IsRow(node)) node = node->Parent;
    return node != nullptr ? BlockOf(node)->owner : nullptr;
}

size_t NodeStore::ReserveNodeDataArea(size_t size) {
    if (root_->ChildCount > 0) throw EInvalidOperation("Node data areas must be reserved before nodes exist.");
    constexpr size_t kAlignment = alignof(void*);
    const size_t offset = sizeof(TLazyNode) + reserved_size_;
    // Each area starts aligned for pointers, but the last needs no padding behind it: a string tree's four bytes of
    // width make its rows 48 bytes long, not 56.
    reserved_end_ = reserved_size_ + (size + NodeSpace::kUnit - 1) / NodeSpace::kUnit * NodeSpace::kUnit;
    reserved_size_ += (size + kAlignment - 1) / kAlignment * kAlignment;
    SetUpRootNode();
    return offset;
}

void NodeStore::SetNodeDataSize(int size) {
    size = std::max(size, kUnknownDataSize);
    if (size == data_size_) return;
    const uint32_t count = root_->ChildCount;
    if (count > 0) host_.DeleteAllNodes();
    // Nodes that could not be deleted have no room for another size.
    if (root_->ChildCount > 0) return;
    data_size_ = size;
    if (count > 0) model_.expander.SetRootNodeCount(count);
}

void* NodeStore::NodeData(PLazyNode node) const {
    if (node == nullptr || node == root_ || data_size_ <= 0) return nullptr;
    return reinterpret_cast<std::byte*>(node) + DataOffset();
}

size_t NodeStore::DataOffset() const {
    // The application's data may hold pointers.
    return (sizeof(TLazyNode) + reserved_end_ + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

void NodeStore::StoreDefaultNodeHeight(uint32_t height) {
    default_height_ = height;
    SetHeight(root_, height);
}

size_t NodeStore::RecordSize() {
    if (data_size_ == kUnknownDataSize) {
        int size = 0;
        host_.DoGetNodeDataSize(size);
        data_size_ = std::max(size, 0);
    }
    return data_size_ > 0 ? DataOffset() + (data_size_ + 7) / 8 * 8 : sizeof(TLazyNode) + reserved_end_;
}

inline PLazyNode NodeStore::InitializeRecord(void* record) const {
    PLazyNode node = new (record) TLazyNode();
    node->TotalHeight = node->NodeHeight = default_height_;
    node->States = {nsVisible};
    return node;
}

PLazyNode NodeStore::CreateNodeRecord() { return InitializeRecord(pool_.Allocate(RecordSize())); }

void NodeStore::FreeNodeRecord(PLazyNode node) {
    for (PLazyNode* watch : watches_) {
        if (*watch == node) *watch = nullptr;
    }
    pool_.Free(node);
}

void NodeStore::AddToTotalCount(PLazyNode node, int64_t difference) {
    for (; node != nullptr; node = node->Parent) node->TotalCount += difference;
}

void NodeStore::AddToTotalHeight(PLazyNode node, int64_t difference) {
    node->TotalHeight += difference;
    // A hidden node or a collapsed parent absorbs the change.
    while (node->States.Has(nsVisible) && node->Parent != nullptr && node->Parent->States.Has(nsExpanded)) {
        node = node->Parent;
        node->TotalHeight += difference;
    }
}

void NodeStore::AccountForRows(PLazyNode node, int sign) {
    if (!node->States.Has(nsVisible) || !node->Parent->States.Has(nsExpanded)) return;
    AddToTotalHeight(node->Parent, sign * int64_t{node->TotalHeight});
    if (AncestorsShowNode(node)) visible_count_ += sign * (1 + host_.CountVisibleDescendants(node));
}

void NodeStore::Renumber(PLazyNode node, uint32_t first_index) {
    for (; node != nullptr; node = node->NextSibling) node->Index = first_index++;
}

void NodeStore::LinkNode(PLazyNode node, PLazyNode destination, TTreeNodeAttachMode mode) {
    node->States -= {nsCheckChanging, nsMarkedForCutCopy, nsBeingDeleted, nsClearingChildren};
    if (mode == amNoWhere) return;
    model_.cache.Invalidate();
    const auto [parent, previous] = PlaceFor(destination, mode);
    Chain(node, parent, previous);
    Renumber(node, previous != nullptr ? previous->Index + 1 : 0);
    parent->States.Include(nsHasChildren);
    AddToTotalCount(parent, node->TotalCount);
    AccountForRows(node, +1);

    const bool visible = node->States.Has(nsVisible);
    if (parent != root_ && (visible || parent->ChildCount == 1)) parent->States.Set(nsAllChildrenHidden, !visible);
}

PLazyNode NodeStore::UnlinkNode(PLazyNode node, bool keep_focus, bool reindex) {
    if (!keep_focus && node == model_.focus.Node()) model_.focus.Release();
    if (node == model_.selection.Anchor()) host_.ResetSelectionAnchor();

    model_.cache.Invalidate();
    PLazyNode parent = node->Parent;
    node->States.Exclude(nsCheckChanging);
    AddToTotalCount(parent, -int64_t{node->TotalCount});
    AccountForRows(node, -1);
    Unchain(node);
    if (reindex) Renumber(node->NextSibling, node->Index);

    if (parent->States.Has(nsClearingChildren)) {
        // RemoveChildren sees to the parent's flags.
    } else if (parent->ChildCount > 0) {
        ChildVisibilityChanged(parent);
    } else {
        parent->States -= {nsHasChildren, nsAllChildrenHidden};
        if (parent != root_) parent->States.Exclude(nsExpanded);
    }
    return node->NextSibling != nullptr ? node->NextSibling : node->PrevSibling;
}

void NodeStore::ChildVisibilityChanged(PLazyNode parent) {
    if (parent == root_) return;
    if (!Updating()) return host_.UpdateAllChildrenHiddenFlag(parent);
    host_.DoStateChange({tsUpdateHiddenChildrenNeeded}, {});
}

void NodeStore::AppendChildren(PLazyNode parent, uint32_t count) {
    model_.cache.Invalidate();
    const uint32_t count_before = parent->ChildCount;
    int64_t height = 0;
    // The ancestors are visited once for all, also when memory runs out on the way. Records that were never asked
    // for are not expected any more: a later record must not be laid out for them.
    const ScopeExit account([&] {
        pool_.ExpectRecords(0);
        const uint32_t added = parent->ChildCount - count_before;
        AddToTotalCount(parent, added);
        if (!parent->States.Has(nsExpanded)) return;
        AddToTotalHeight(parent, height);
        if (IsFullyVisible(parent)) visible_count_ += added;
    });
    parent->States.Include(nsHasChildren);
    parent->States -= {nsAllChildrenHidden, nsHeightMeasured};
    pool_.ExpectRecords(count);
    const size_t size = RecordSize();
    for (uint32_t made = 0; made < count;) {
        size_t run = count - made;
        std::byte* records = pool_.AllocateRun(size, run);
        // Each is chained behind the one before; the parent learns of the run when it is whole.
        PLazyNode previous = parent->LastChild;
        for (size_t i = 0; i < run; ++i) {
            PLazyNode child = InitializeRecord(records + i * size);
            child->Index = parent->ChildCount + i;
            child->Parent = parent;
            child->PrevSibling = previous;
            (previous != nullptr ? previous->NextSibling : parent->FirstChild) = child;
            previous = child;
        }
        parent->LastChild = previous;
        parent->ChildCount += run;
        made += run;
        height += static_cast<int64_t>(run) * static_cast<uint16_t>(default_height_);
    }
}

void NodeStore::ReorderChildren(PLazyNode parent, const TNodeArray& children) {
    model_.cache.Invalidate();
    parent->FirstChild = parent->LastChild = nullptr;
    parent->ChildCount = 0;
    for (PLazyNode child : children) {
        child->Index = parent->ChildCount;
        Chain(child, parent, parent->LastChild);
    }
}

void NodeStore::SetExpanded(PLazyNode node, bool expanded) {
    if (node->States.Has(nsExpanded) == expanded) return;
    model_.cache.Invalidate();
    const int sign = expanded ? +1 : -1;
    // Rows are counted while the node is expanded.
    node->States.Include(nsExpanded);
    AddToTotalHeight(node, sign * int64_t{ChildrenHeight(node)});
    if (IsFullyVisible(node)) visible_count_ += sign * host_.CountVisibleDescendants(node);
    node->States.Set(nsExpanded, expanded);
}

void NodeStore::SetHeight(PLazyNode node, uint16_t height) {
    if (IsFullyVisible(node)) model_.cache.Invalidate();
    AddToTotalHeight(node, height - std::exchange(node->NodeHeight, height));
}

void NodeStore::SetStates(PLazyNode node, TNodeStateFlags states) {
    model_.cache.Invalidate();
    const bool visibility_changes = node->States.Has(nsVisible) != states.Has(nsVisible);
    SetExpanded(node, states.Has(nsExpanded));
    if (visibility_changes) AccountForRows(node, -1);
    node->States = states;
    if (visibility_changes) AccountForRows(node, +1);
}

void NodeStore::Unselect(PLazyNode node) {
    if (!node->States.Has(nsSelected)) return;
    if (Updating()) return host_.MarkUnselected(node);
    // A delayed notification would come after the node has gone.
    const auto at_once = model_.notifier.StateScope(tsSynchMode);
    host_.RemoveNodeFromSelection(node);
}

void NodeStore::RefreshAfterRemoval(TPoint offsets_before) {
    host_.RequestCacheValidation();
    host_.UpdateBothScrollBars(true);
    if (host_.ScrollOffsets() != offsets_before) host_.InvalidateClient();
}

void NodeStore::RemoveNode(PLazyNode node, bool reindex) {
    if (!IsRow(node) || HasOption(toReadOnly)) return;
    // Each of the next steps runs handlers, which may remove the node themselves.
    const NodeWatch alive(*this, node);
    const bool alone = !node->Parent->States.Has(nsClearingChildren);
    if (alone) host_.ScheduleStructureChange(NullIfRoot(node->Parent), crChildDeleted);
    const TPoint offsets = host_.ScrollOffsets();
    if (alive) Unselect(node);
    if (alive && !Updating()) host_.InvalidateFromNodeDown(node->Parent);
    if (InState(tsHint)) {
        host_.DismissHint();
        host_.DoStateChange({}, {tsHint});
    }
    if (alive) RemoveChildren(node, /*reset_has_children=*/false);
    if (alive && node == model_.focus.Node()) model_.focus.Release();
    if (!alive || node->ChildCount > 0) return;

    // A handler may have selected it again.
    if (node->States.Has(nsSelected)) host_.MarkUnselected(node);
    UnlinkNode(node, /*keep_focus=*/true, reindex);
    if (alone && node->Parent->ChildCount == 0) host_.UpdateAllChildrenHiddenFlag(node->Parent);
    host_.DoFreeNode(node);
    if (alone && !Updating()) RefreshAfterRemoval(offsets);
}

void NodeStore::RemoveChildren(PLazyNode node, bool reset_has_children) {
    if (node->ChildCount == 0 || HasOption(toReadOnly)) return;
    const NodeWatch alive(*this, node);
    const TPoint offsets = host_.ScrollOffsets();
    {
        const auto quiet = model_.notifier.QuietScope();
        model_.cache.Stop();
        node->States.Include(nsClearingChildren);
        const ScopeExit cleared([&] {
            if (!alive) return;
            node->States.Exclude(nsClearingChildren);
            // A child is left over when a handler threw.
            if (node->LastChild != nullptr) node->LastChild->States.Exclude(nsBeingDeleted);
        });
        // From the back, so that nothing is renumbered.
        while (alive && node->LastChild != nullptr && !HasOption(toReadOnly)) {
            node->LastChild->States.Include(nsBeingDeleted);
            RemoveNode(node->LastChild, /*reindex=*/true);
        }
    }
    if (!alive || node->ChildCount > 0) return;
    if (reset_has_children) node->States.Exclude(nsHasChildren);
    if (node != root_) node->States.Exclude(nsExpanded);

    if (!Updating()) {
        model_.selection.Pack();
        RefreshAfterRemoval(offsets);
        if (alive) host_.InvalidateFromNodeDown(node);
    }
    if (alive) host_.ScheduleStructureChange(NullIfRoot(node), crChildDeleted);
}

void NodeStore::DeleteAllNodes() {
    model_.selection.UnselectAll();
    model_.focus.ForgetNode(model_.focus.Node());
    host_.ResetSelectionAnchor();
    RemoveChildren(root_, /*reset_has_children=*/true);
}

}  // namespace reelpost::tree
