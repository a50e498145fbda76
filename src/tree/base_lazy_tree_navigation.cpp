#include "tree/base_lazy_tree.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

PLazyNode TBaseLazyTree::GetFirstNode() { return model_->walker.FirstChild(nullptr, Init::kYes); }

PLazyNode TBaseLazyTree::GetFirstNodeNoInit() const { return model_->walker.FirstChild(nullptr, Init::kNo); }

PLazyNode TBaseLazyTree::GetLastNode(PLazyNode parent) { return model_->walker.Last(parent, Init::kYes); }

PLazyNode TBaseLazyTree::GetLastNodeNoInit(PLazyNode parent) const { return model_->walker.Last(parent, Init::kNo); }

PLazyNode TBaseLazyTree::GetNextNode(PLazyNode node) { return model_->walker.Next(node, Init::kYes); }

PLazyNode TBaseLazyTree::GetNextNodeNoInit(PLazyNode node) const { return model_->walker.Next(node, Init::kNo); }

PLazyNode TBaseLazyTree::GetPreviousNode(PLazyNode node) { return model_->walker.Previous(node, Init::kYes); }

PLazyNode TBaseLazyTree::GetPreviousNodeNoInit(PLazyNode node) const {
    return model_->walker.Previous(node, Init::kNo);
}

PLazyNode TBaseLazyTree::GetFirstChildNode(PLazyNode parent) { return model_->walker.FirstChild(parent, Init::kYes); }

PLazyNode TBaseLazyTree::GetLastChildNode(PLazyNode parent) { return model_->walker.LastChild(parent, Init::kYes); }

PLazyNode TBaseLazyTree::GetLastChildNodeNoInit(PLazyNode parent) const {
    return model_->walker.LastChild(parent, Init::kNo);
}

PLazyNode TBaseLazyTree::GetNextSiblingNode(PLazyNode node) { return model_->walker.NextSibling(node, Init::kYes); }

PLazyNode TBaseLazyTree::GetPreviousSiblingNode(PLazyNode node) {
    return model_->walker.PreviousSibling(node, Init::kYes);
}

PLazyNode TBaseLazyTree::GetFirstVisibleNode() { return model_->walker.FirstVisibleChild(nullptr, Init::kYes); }

PLazyNode TBaseLazyTree::GetFirstVisibleNodeNoInit() const {
    return model_->walker.FirstVisibleChild(nullptr, Init::kNo);
}

PLazyNode TBaseLazyTree::GetLastVisibleNode(PLazyNode parent) { return model_->walker.LastVisible(parent, Init::kYes); }

PLazyNode TBaseLazyTree::GetLastVisibleNodeNoInit(PLazyNode parent) const {
    return model_->walker.LastVisible(parent, Init::kNo);
}

PLazyNode TBaseLazyTree::GetNextVisibleNode(PLazyNode node) { return model_->walker.NextVisible(node, Init::kYes); }

PLazyNode TBaseLazyTree::GetNextVisibleNodeNoInit(PLazyNode node) const {
    return model_->walker.NextVisible(node, Init::kNo);
}

PLazyNode TBaseLazyTree::GetPreviousVisibleNode(PLazyNode node) {
    return model_->walker.PreviousVisible(node, Init::kYes);
}

PLazyNode TBaseLazyTree::GetPreviousVisibleNodeNoInit(PLazyNode node) const {
    return model_->walker.PreviousVisible(node, Init::kNo);
}

PLazyNode TBaseLazyTree::GetFirstVisibleChildNode(PLazyNode parent) {
    return model_->walker.FirstVisibleChild(parent, Init::kYes);
}

PLazyNode TBaseLazyTree::GetLastVisibleChildNode(PLazyNode parent) {
    return model_->walker.LastVisibleChild(parent, Init::kYes);
}

PLazyNode TBaseLazyTree::GetLastVisibleChildNodeNoInit(PLazyNode parent) const {
    return model_->walker.LastVisibleChild(parent, Init::kNo);
}

PLazyNode TBaseLazyTree::GetNextVisibleSiblingNode(PLazyNode node) {
    return model_->walker.NextVisibleSibling(node, Init::kYes);
}

PLazyNode TBaseLazyTree::GetPreviousVisibleSiblingNode(PLazyNode node) {
    return model_->walker.PreviousVisibleSibling(node, Init::kYes);
}

PLazyNode TBaseLazyTree::GetPreviousVisibleSiblingNodeNoInit(PLazyNode node) const {
    return model_->walker.PreviousVisibleSibling(node, Init::kNo);
}

PLazyNode TBaseLazyTree::GetFirstInitializedNode() const { return model_->walker.NextWith(nsInitialized, nullptr); }

PLazyNode TBaseLazyTree::GetNextInitializedNode(PLazyNode node) const {
    return node != nullptr ? model_->walker.NextWith(nsInitialized, node) : nullptr;
}

PLazyNode TBaseLazyTree::GetNextSelectedNode(PLazyNode node) {
    if (SelectedCount() == 0) return nullptr;
    return model_->expander.Initialized(model_->walker.NextWith(nsSelected, node));
}

PLazyNode TBaseLazyTree::GetNextCutCopyNode(PLazyNode node) {
    if (!States().HasAny({tsCutPending, tsCopyPending})) return nullptr;
    return model_->expander.Initialized(model_->walker.NextWith(nsMarkedForCutCopy, node));
}

TNodeArray TBaseLazyTree::CollectSelectedNodes(bool resolve) const {
    return SelectedCount() > 0 ? model_->walker.Collect(nsSelected, resolve) : TNodeArray();
}

TNodeArray TBaseLazyTree::CollectCutCopyNodes(bool resolve) const {
    return model_->walker.Collect(nsMarkedForCutCopy, resolve);
}

bool TBaseLazyTree::IsFullyVisible(PLazyNode node) { return node != nullptr && tree::IsFullyVisible(node); }
bool TBaseLazyTree::AncestorsShowNode(PLazyNode node) { return node != nullptr && tree::AncestorsShowNode(node); }
PLazyNode TBaseLazyTree::GetVisibleExpandedAncestor(PLazyNode node) { return tree::GetVisibleExpandedAncestor(node); }
int TBaseLazyTree::GetNodeLevel(PLazyNode node) { return tree::GetNodeLevel(node); }
int TBaseLazyTree::LevelDifference(PLazyNode from, PLazyNode to) const { return GetNodeLevel(to) - GetNodeLevel(from); }
int TBaseLazyTree::CompareDocumentOrder(PLazyNode a, PLazyNode b) { return tree::CompareDocumentOrder(a, b); }

bool TBaseLazyTree::IsDescendantOf(PLazyNode node, PLazyNode potential_parent) {
    return tree::IsDescendantOf(node, potential_parent);
}

bool TBaseLazyTree::IsFirstShownChild(PLazyNode parent, PLazyNode node) {
    return VisibleFrom(parent->FirstChild) == node;
}

bool TBaseLazyTree::IsLastShownChild(PLazyNode parent, PLazyNode node) {
    return VisibleBackFrom(parent->LastChild) == node;
}

bool TBaseLazyTree::HasShownSiblingAfter(PLazyNode node) {
    return IsRow(node) && VisibleFrom(node->NextSibling) != nullptr;
}

// ---- Positions ----

PLazyNode TBaseLazyTree::NodeAtPosition(int /*x*/, int y, bool relative, int& node_top) {
    const int offset = relative ? ScrollOffsets().Y : 0;
    const RowPositionCache::Entry row = model_->cache.RowAt(int64_t{std::max(y, 0)} - offset);
    if (row.Node != nullptr) node_top = row.Top + offset;
    return row.Node;
}

PLazyNode TBaseLazyTree::NodeAtPosition(int x, int y, bool relative) {
    int top = 0;
    return NodeAtPosition(x, y, relative, top);
}

PLazyNode TBaseLazyTree::FindCacheEntryForPosition(int y, int& top) const {
    const RowPositionCache::Entry entry = model_->cache.FindEntry(int64_t{y});
    top = entry.Top;
    return entry.Node;
}

PLazyNode TBaseLazyTree::FindCacheEntryForNode(PLazyNode node, int& top) const {
    const RowPositionCache::Entry entry = model_->cache.FindEntry(node);
    top = entry.Top;
    return entry.Node;
}

uint32_t TBaseLazyTree::PositionCacheEntryCount() const { return model_->cache.EntryCount(); }
uint64_t TBaseLazyTree::ShownRowsChanges() const { return model_->cache.Changes(); }
void TBaseLazyTree::InvalidatePositionCache() { model_->cache.Invalidate(); }
void TBaseLazyTree::RequestCacheValidation() { model_->cache.Request(); }
void TBaseLazyTree::StopBackgroundValidation() { model_->cache.Stop(); }

}  // namespace reelpost::tree
