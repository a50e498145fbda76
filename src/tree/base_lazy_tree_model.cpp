#include "tree/base_lazy_tree.h"

#include "platform/base/memory_stream.h"
#include "tree/input/tree_input.h"
#include "tree/model/tree_model.h"
#include "tree/transfer/accessibility_bridge.h"
#include "tree/transfer/node_transfer.h"

namespace reelpost::tree {

// ---- Nodes ----

PLazyNode TBaseLazyTree::RootNode() const { return model_->store.RootNode(); }
uint32_t TBaseLazyTree::RootNodeCount() const { return model_->expander.RootNodeCount(); }
void TBaseLazyTree::SetRootNodeCount(uint32_t count) { model_->expander.SetRootNodeCount(count); }
void TBaseLazyTree::ChangeChildCount(PLazyNode node, uint32_t count) { model_->expander.ChangeChildCount(node, count); }
uint32_t TBaseLazyTree::VisibleCount() const { return model_->store.VisibleCount(); }

int TBaseLazyTree::NodeDataSize() const { return model_->store.NodeDataSize(); }
void TBaseLazyTree::SetNodeDataSize(int size) { model_->store.SetNodeDataSize(size); }
void* TBaseLazyTree::NodeData(PLazyNode node) const { return model_->store.NodeData(node); }
size_t TBaseLazyTree::ReserveNodeDataArea(size_t size) { return model_->store.ReserveNodeDataArea(size); }
void TBaseLazyTree::DoGetNodeDataSize(int& size) { Fire(OnGetNodeDataSize, size); }
PLazyNode TBaseLazyTree::CreateNodeRecord() { return model_->store.CreateNodeRecord(); }

void TBaseLazyTree::LinkNode(PLazyNode node, PLazyNode destination, TTreeNodeAttachMode mode) {
    NodeStore::OwnerOf(destination)->store.LinkNode(node, destination, mode);
}

PLazyNode TBaseLazyTree::UnlinkNode(PLazyNode node, bool keep_focus, bool reindex) {
    return model_->store.UnlinkNode(node, keep_focus, reindex);
}

void TBaseLazyTree::RemoveNode(PLazyNode node, bool reindex) { model_->store.RemoveNode(node, reindex); }

void TBaseLazyTree::RemoveChildren(PLazyNode node, bool reset_has_children) {
    model_->store.RemoveChildren(node != nullptr ? node : RootNode(), reset_has_children);
}

void TBaseLazyTree::DeleteAllNodes() {
    if (HasOption(toReadOnly)) return;
    const auto update = UpdateScope();
    StopBackgroundValidation();
    if (IsEditingNode()) AbandonEditing();
    if (States().HasAny({tsCutPending, tsCopyPending})) ReleaseClipboard();
    model_->store.DeleteAllNodes();
    if (!destroying_) ResetScrollOffsets();
}

void TBaseLazyTree::ForgetNode(PLazyNode node) {
    model_->ForgetNode(node);
    input_->ForgetNode(node);
    transfer_->ForgetNode(node);
    if (node == interaction_.HotNode) interaction_.HotNode = nullptr;
    if (node == interaction_.DropTargetNode) interaction_.DropTargetNode = nullptr;
}

void TBaseLazyTree::DoFreeNode(PLazyNode node) {
    const ScopeExit free([&] { model_->store.FreeNodeRecord(node); });
    ForgetNode(node);
    if (node->States.HasAny({nsInitialized, nsHasUserData})) Fire(OnFreeNode, node);
}

bool TBaseLazyTree::MoveNode(PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode, bool children_only) {
    return model_->mover.MoveNode(source, target, mode, children_only);
}

bool TBaseLazyTree::DoNodeMoving(PLazyNode node, PLazyNode target) { return Ask(OnNodeMoving, node, target); }
void TBaseLazyTree::DoNodeMoved(PLazyNode node) {
    transfer_->NodeMoved(node);
    Fire(OnNodeMoved, node);
}

bool TBaseLazyTree::DoNodeCopying(PLazyNode node, PLazyNode target) { return Ask(OnNodeCopying, node, target); }
void TBaseLazyTree::DoNodeCopied(PLazyNode node) { Fire(OnNodeCopied, node); }

// ---- Initialisation, expansion and heights ----

void TBaseLazyTree::InitializeNode(PLazyNode node) { model_->expander.InitializeNode(node); }
void TBaseLazyTree::InitNodeChildren(PLazyNode node) { model_->expander.InitNodeChildren(node); }
void TBaseLazyTree::ResetNodeToUninitialized(PLazyNode node) { model_->expander.ResetNodeToUninitialized(node); }

void TBaseLazyTree::EnsureNodeInitialized(PLazyNode node, bool recursive) {
    model_->expander.EnsureNodeInitialized(node, recursive);
}

void TBaseLazyTree::EnsureChildrenInitialized(PLazyNode node, bool recursive) {
    model_->expander.EnsureChildrenInitialized(node, recursive);
}

void TBaseLazyTree::ReinitializeNode(PLazyNode node, bool recursive) {
    model_->expander.ReinitializeNode(node, recursive);
}

void TBaseLazyTree::ReinitializeChildren(PLazyNode node, bool recursive) {
    model_->expander.ReinitializeChildren(node, recursive);
}

bool TBaseLazyTree::NodeIsVisible(PLazyNode node) {
    return node == nullptr || model_->expander.Initialized(node)->States.Has(nsVisible);
}

void TBaseLazyTree::DoInitNode(PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
    Fire(OnInitNode, parent, node, states);
}

void TBaseLazyTree::DoInitChildren(PLazyNode node, uint32_t& count) { Fire(OnInitChildren, node, count); }
void TBaseLazyTree::DoResetNode(PLazyNode node) { Fire(OnResetNode, node); }

void TBaseLazyTree::ToggleExpansion(PLazyNode node) { model_->expander.ToggleExpansion(node); }
void TBaseLazyTree::ExpandAll(PLazyNode node) { model_->expander.ExpandAll(node); }
void TBaseLazyTree::CollapseAll(PLazyNode node) { model_->expander.CollapseAll(node); }
bool TBaseLazyTree::DoExpanding(PLazyNode node) { return Ask(OnExpanding, node); }
void TBaseLazyTree::DoExpanded(PLazyNode node) {
    Fire(OnExpanded, node);
    accessibility_->AnnounceExpansion(node);
}

bool TBaseLazyTree::DoCollapsing(PLazyNode node) { return Ask(OnCollapsing, node); }
void TBaseLazyTree::DoCollapsed(PLazyNode node) {
    Fire(OnCollapsed, node);
    accessibility_->AnnounceExpansion(node);
}

uint32_t TBaseLazyTree::CountVisibleDescendants(PLazyNode node) { return CountShownBelow(node); }
void TBaseLazyTree::UpdateAllChildrenHiddenFlag(PLazyNode node) { NodeExpander::UpdateAllChildrenHiddenFlag(node); }
void TBaseLazyTree::UpdateAllChildrenHiddenFlags() { model_->expander.UpdateAllChildrenHiddenFlags(); }

uint32_t TBaseLazyTree::DefaultNodeHeight() const { return model_->store.DefaultNodeHeight(); }
void TBaseLazyTree::SetDefaultNodeHeight(uint32_t height) { model_->expander.SetDefaultNodeHeight(height); }
uint32_t TBaseLazyTree::NodeHeightOf(PLazyNode node) { return model_->expander.NodeHeightOf(node); }
void TBaseLazyTree::ChangeNodeHeight(PLazyNode node, uint32_t height) {
    model_->expander.ChangeNodeHeight(node, height);
}

void TBaseLazyTree::MeasureNodeHeight(TCanvas& canvas, PLazyNode node) {
    if (node->States.Has(nsHeightMeasured)) return;
    node->States.Include(nsHeightMeasured);
    int height = node->NodeHeight;
    DoMeasureItem(canvas, node, height);
    ChangeNodeHeight(node, std::max(height, 0));
}

void TBaseLazyTree::DoMeasureItem(TCanvas& canvas, PLazyNode node, int& height) {
    Fire(OnMeasureItem, canvas, node, height);
}

// ---- Selection and focus ----

int TBaseLazyTree::SelectedCount() const { return model_->selection.Count(); }
void TBaseLazyTree::SetNodeSelected(PLazyNode node, bool selected) { model_->selection.SetSelected(node, selected); }
void TBaseLazyTree::SelectAllNodes(bool visible_only) { model_->selection.SelectAll(visible_only); }
void TBaseLazyTree::UnselectAll() { model_->selection.UnselectAll(); }
void TBaseLazyTree::DeleteSelection() { model_->selection.DeleteSelection(); }
void TBaseLazyTree::AddNodeToSelection(PLazyNode node) { model_->selection.Add(node); }
void TBaseLazyTree::RemoveNodeFromSelection(PLazyNode node) { model_->selection.Remove(node); }
void TBaseLazyTree::MarkUnselected(PLazyNode node) { model_->selection.MarkUnselected(node); }
void TBaseLazyTree::PackSelectionArray() { model_->selection.Pack(); }
void TBaseLazyTree::ResetSelectionList() { model_->selection.Reset(); }
void TBaseLazyTree::ClearTempNodeList() { model_->selection.ClearTempList(); }
void TBaseLazyTree::AppendToTempNodeList(PLazyNode node) { model_->selection.AppendToTempList(node); }

void TBaseLazyTree::AddNodesToSelection(TNodeArray nodes, bool force_insert) {
    model_->selection.Add(std::move(nodes), force_insert);
}

bool TBaseLazyTree::InsertIntoSelection(TNodeArray nodes, bool force_insert) {
    return model_->selection.Insert(std::move(nodes), force_insert);
}

bool TBaseLazyTree::LocateInSelection(PLazyNode node, int& index, int low_bound, int high_bound) const {
    return model_->selection.Locate(node, index, low_bound, high_bound);
}

PLazyNode TBaseLazyTree::RangeAnchor() const { return model_->selection.Anchor(); }
void TBaseLazyTree::SetRangeAnchor(PLazyNode node) { model_->selection.SetAnchor(NullIfRoot(node)); }
void TBaseLazyTree::ResetSelectionAnchor() { model_->selection.ResetAnchor(); }
void TBaseLazyTree::ToggleSelectionRange(PLazyNode start, PLazyNode end) { model_->selection.ToggleRange(start, end); }
void TBaseLazyTree::UnselectNodeRange(PLazyNode start, PLazyNode end) { model_->selection.UnselectRange(start, end); }

void TBaseLazyTree::SelectNodeRange(PLazyNode start, PLazyNode end, bool add_only) {
    model_->selection.SelectRange(start, end, add_only);
}

void TBaseLazyTree::HandleClickSelection(PLazyNode node, TShiftState shift, bool drag_pending) {
    model_->selection.HandleClick(
        node, {.ctrl = shift.Has(ssCtrl), .shift = shift.Has(ssShift), .drag_pending = drag_pending});
}

PLazyNode TBaseLazyTree::FocusedNode() const { return model_->focus.Node(); }
void TBaseLazyTree::MoveFocusTo(PLazyNode node) { model_->focus.MoveFocusTo(node); }
void TBaseLazyTree::ChangeFocus(PLazyNode node, bool ask) { model_->focus.ChangeFocus(node, ask); }
void TBaseLazyTree::FocusCell(PLazyNode node, TColumnIndex column) { model_->focus.FocusCell(node, column); }
TColumnIndex TBaseLazyTree::FocusedColumn() const { return model_->focus.Column(); }
void TBaseLazyTree::ChangeFocusedColumn(TColumnIndex column) { model_->focus.ChangeFocusedColumn(column); }
void TBaseLazyTree::StoreFocusedColumn(TColumnIndex column) { model_->focus.StoreColumn(column); }
void TBaseLazyTree::HandleMainColumnChange() {
    AbortEditing();
    accessibility_->AnnounceName();
}

bool TBaseLazyTree::DoFocusChanging(PLazyNode old_node, PLazyNode new_node, TColumnIndex old_column,
                                    TColumnIndex new_column) {
    bool allowed = new_column == old_column || ColumnAllowsFocus(new_column);
    Fire(OnFocusChanging, old_node, new_node, old_column, new_column, allowed);
    return allowed;
}

void TBaseLazyTree::DoFocusChanged(PLazyNode node, TColumnIndex column) {
    Fire(OnFocusChanged, node, column);
    accessibility_->AnnounceFocus();
}

// ---- Check states ----

void TBaseLazyTree::SetNodeCheckState(PLazyNode node, TCheckState state) {
    model_->checks.SetNodeCheckState(node, state);
}

TCheckState TBaseLazyTree::NextCheckState(TNodeCheckType type, TCheckState state) const {
    return CheckPropagator::NextCheckState(type, state);
}

bool TBaseLazyTree::ApplyCheckState(PLazyNode node, TCheckState state) {
    if (!ChangeCheckState(node, state)) return false;
    DoChecked(node);
    return true;
}

bool TBaseLazyTree::ChangeCheckState(PLazyNode node, TCheckState state) {
    return model_->checks.ChangeCheckState(node, state);
}

bool TBaseLazyTree::UpdateParentCheckState(PLazyNode node, TCheckState state) {
    return model_->checks.UpdateParentCheckState(node, state);
}

bool TBaseLazyTree::DoChecking(PLazyNode node, TCheckState& state) {
    return !HasOption(toReadOnly) && Ask(OnChecking, node, state);
}

void TBaseLazyTree::DoChecked(PLazyNode node) {
    Fire(OnChecked, node);
    accessibility_->AnnounceCheck(node);
}

// ---- Updates and states ----

void TBaseLazyTree::BeginTreeUpdate() { model_->notifier.BeginUpdate(); }
void TBaseLazyTree::EndTreeUpdate() { model_->notifier.EndUpdate(); }
int TBaseLazyTree::UpdateCount() const { return model_->notifier.UpdateCount(); }
void TBaseLazyTree::DoUpdating(TTreeUpdateState state) { Fire(OnUpdating, state); }
TLazyTreeStates TBaseLazyTree::States() const { return model_->notifier.States(); }

void TBaseLazyTree::DoStateChange(TLazyTreeStates enter, TLazyTreeStates leave) {
    const ScopeExit change([&] { model_->notifier.ChangeStates(enter, leave); });
    if (model_->notifier.WouldChange(enter, leave)) Fire(OnStateChange, enter, leave);
}

uint32_t TBaseLazyTree::ChangeDelay() const { return model_->notifier.ChangeDelay; }
void TBaseLazyTree::SetChangeDelay(uint32_t milliseconds) { model_->notifier.ChangeDelay = milliseconds; }
void TBaseLazyTree::ScheduleChange(PLazyNode node) { model_->notifier.ScheduleChange(node); }

void TBaseLazyTree::ScheduleStructureChange(PLazyNode node, TChangeReason reason) {
    model_->notifier.ScheduleStructureChange(node, reason);
}

void TBaseLazyTree::MarkChangePending(bool is_structure_change, PLazyNode node, TChangeReason reason) {
    model_->notifier.MarkChangePending(is_structure_change, node, reason);
}

// Both are no longer pending when the handler runs; else an update of its own would deliver them again, without end.
void TBaseLazyTree::DoChange(PLazyNode node) {
    model_->notifier.ClearPendingChange();
    Fire(OnChange, node);
}

void TBaseLazyTree::DoStructureChange(PLazyNode node, TChangeReason reason) {
    model_->notifier.ClearPendingStructureChange();
    Fire(OnStructureChange, node, reason);
}

// ---- Sorting ----

void TBaseLazyTree::SortChildren(PLazyNode node, TColumnIndex column, TSortDirection direction, bool do_init) {
    model_->sorter.SortChildren(node, {column, direction}, do_init);
}

void TBaseLazyTree::SortTree(TColumnIndex column, TSortDirection direction, bool do_init) {
    model_->sorter.SortTree({column, direction}, do_init);
}

int TBaseLazyTree::DoCompareNodes(PLazyNode a, PLazyNode b, TColumnIndex column) {
    int result = 0;
    Fire(OnCompareNodes, a, b, column, result);
    return result;
}

// ---- Streams ----

void TBaseLazyTree::SaveTreeToStream(TStream& stream, PLazyNode node) { model_->streamer.SaveTree(stream, node); }
void TBaseLazyTree::WriteNodeToStream(TStream& stream, PLazyNode node) { model_->streamer.WriteNode(stream, node); }
void TBaseLazyTree::WriteNodeChunks(TStream& stream, PLazyNode node) { model_->streamer.WriteChunks(stream, node); }
void TBaseLazyTree::DoSaveNode(PLazyNode node, TStream& stream) { Fire(OnSaveNode, node, stream); }

void TBaseLazyTree::PatchChunkSize(TStream& stream, int64_t chunk_start, int64_t chunk_end) {
    NodeStreamer::PatchChunkSize(stream, chunk_start, chunk_end);
}

void TBaseLazyTree::WriteNodesForTransfer(TStream& stream, bool for_clipboard) {
    const TNodeArray nodes =
        for_clipboard ? CollectCutCopyNodes(/*resolve=*/true) : CollectSelectedNodes(/*resolve=*/true);
    for (PLazyNode node : nodes) WriteNodeToStream(stream, node);
}

void TBaseLazyTree::LoadTreeFromStream(TStream& stream) { model_->streamer.LoadTree(stream); }
void TBaseLazyTree::SkipStreamedNode(TStream& stream) { model_->streamer.SkipNode(stream); }
void TBaseLazyTree::DoLoadNode(PLazyNode node, TStream& stream) { Fire(OnLoadNode, node, stream); }

void TBaseLazyTree::LoadTreeFromFile(const Path& path) {
    // Files are unbuffered, and nodes are read a field at a time.
    TMemoryStream stream(ReadFileBytes(path));
    LoadTreeFromStream(stream);
}

PLazyNode TBaseLazyTree::InsertStreamedNode(TStream& stream, int version, PLazyNode target, TTreeNodeAttachMode mode) {
    return model_->streamer.InsertStreamedNode(stream, version, target, mode);
}

void TBaseLazyTree::ReadSubtreeFromStream(TStream& stream, int version, PLazyNode node) {
    model_->streamer.ReadSubtree(stream, version, node);
}

void TBaseLazyTree::ReadNodeFromStream(TStream& stream, int version, PLazyNode node) {
    model_->streamer.ReadNode(stream, version, node);
}

bool TBaseLazyTree::ReadNodeChunk(TStream& stream, int version, PLazyNode node, int type, int size) {
    return model_->streamer.ReadChunk(stream, version, node, type, size);
}

}  // namespace reelpost::tree
