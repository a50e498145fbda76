#pragma once

#include "platform/base/geometry.h"
#include "platform/base/stream.h"
#include "tree/model/column_index.h"
#include "tree/model/lazy_node.h"
#include "tree/model/option_sets.h"
#include "tree/model/sort_direction.h"
#include "tree/model/tree_states.h"

namespace reelpost::tree {

/// The tree's virtual operations, as far as the model calls them; `TBaseLazyTree` describes them. Most lead straight
/// back into the model, but going through the tree lets its descendants have their say.
class TreeOverrides {
public:
    virtual void DoGetNodeDataSize(int& size) = 0;
    virtual void DoFreeNode(PLazyNode node) = 0;
    virtual void DeleteAllNodes() = 0;
    virtual bool DoNodeMoving(PLazyNode node, PLazyNode target) = 0;
    virtual void DoNodeMoved(PLazyNode node) = 0;
    virtual void DoNodeCopied(PLazyNode node) = 0;

    virtual void InitializeNode(PLazyNode node) = 0;
    virtual void InitNodeChildren(PLazyNode node) = 0;
    virtual void ReinitializeNode(PLazyNode node, bool recursive) = 0;
    virtual void ReinitializeChildren(PLazyNode node, bool recursive) = 0;
    virtual uint32_t CountVisibleDescendants(PLazyNode node) = 0;
    virtual void UpdateAllChildrenHiddenFlag(PLazyNode node) = 0;
    virtual void UpdateAllChildrenHiddenFlags() = 0;
    virtual void DoInitNode(PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) = 0;
    virtual void DoInitChildren(PLazyNode node, uint32_t& count) = 0;
    virtual void DoResetNode(PLazyNode node) = 0;
    virtual bool DoExpanding(PLazyNode node) = 0;
    virtual void DoExpanded(PLazyNode node) = 0;
    virtual bool DoCollapsing(PLazyNode node) = 0;
    virtual void DoCollapsed(PLazyNode node) = 0;
    virtual void RequestCacheValidation() = 0;

    virtual void AddNodeToSelection(PLazyNode node) = 0;
    virtual void AddNodesToSelection(TNodeArray nodes, bool force_insert) = 0;
    virtual void RemoveNodeFromSelection(PLazyNode node) = 0;
    virtual bool LocateInSelection(PLazyNode node, int& index, int low_bound, int high_bound) const = 0;
    virtual void MarkUnselected(PLazyNode node) = 0;
    virtual void ResetSelectionList() = 0;
    virtual void ResetSelectionAnchor() = 0;
    virtual void SelectNodeRange(PLazyNode start, PLazyNode end, bool add_only) = 0;
    virtual void ClearTempNodeList() = 0;
    virtual void AppendToTempNodeList(PLazyNode node) = 0;
    virtual void ChangeFocus(PLazyNode node, bool ask) = 0;
    virtual bool DoFocusChanging(PLazyNode old_node, PLazyNode new_node, TColumnIndex old_column,
                                 TColumnIndex new_column) = 0;
    virtual void DoFocusChanged(PLazyNode node, TColumnIndex column) = 0;

    virtual bool ApplyCheckState(PLazyNode node, TCheckState state) = 0;
    virtual bool UpdateParentCheckState(PLazyNode node, TCheckState state) = 0;
    virtual bool DoChecking(PLazyNode node, TCheckState& state) = 0;
    virtual void DoChecked(PLazyNode node) = 0;

    virtual void MarkChangePending(bool is_structure_change, PLazyNode node, TChangeReason reason) = 0;
    virtual void ScheduleChange(PLazyNode node) = 0;
    virtual void ScheduleStructureChange(PLazyNode node, TChangeReason reason) = 0;
    virtual void DoChange(PLazyNode node) = 0;
    virtual void DoStructureChange(PLazyNode node, TChangeReason reason) = 0;
    virtual void DoStateChange(TLazyTreeStates enter, TLazyTreeStates leave) = 0;
    virtual void DoUpdating(TTreeUpdateState state) = 0;

    virtual void SortChildren(PLazyNode node, TColumnIndex column, TSortDirection direction, bool do_init) = 0;
    virtual int DoCompareNodes(PLazyNode a, PLazyNode b, TColumnIndex column) = 0;

    virtual void WriteNodeToStream(TStream& stream, PLazyNode node) = 0;
    virtual void WriteNodeChunks(TStream& stream, PLazyNode node) = 0;
    virtual void PatchChunkSize(TStream& stream, int64_t chunk_start, int64_t chunk_end) = 0;
    virtual void ReadSubtreeFromStream(TStream& stream, int version, PLazyNode node) = 0;
    virtual void ReadNodeFromStream(TStream& stream, int version, PLazyNode node) = 0;
    virtual bool ReadNodeChunk(TStream& stream, int version, PLazyNode node, int type, int size) = 0;
    virtual void DoSaveNode(PLazyNode node, TStream& stream) = 0;
    virtual void DoLoadNode(PLazyNode node, TStream& stream) = 0;

protected:
    ~TreeOverrides() = default;
};

struct SortOrder {
    TColumnIndex column = kNoColumn;
    TSortDirection direction = sdAscending;
};

/// All that the model knows of the control around it. Only the GUI thread may call it.
class TreeHost : public TreeOverrides {
public:
    virtual const OptionSets& Options() const = 0;
    virtual bool HandleAllocated() const = 0;
    virtual bool IsLoading() const = 0;
    virtual bool IsDestroying() const = 0;
    virtual void StartTreeTimer(int id, int milliseconds) = 0;
    virtual void StopTreeTimer(int id) = 0;

    // Painting.
    virtual void SwitchRedraw(bool updating) = 0;
    virtual void InvalidateClient() = 0;
    virtual void InvalidateRows(int client_top, int client_bottom) = 0;
    virtual void InvalidateFromNodeDown(PLazyNode node) = 0;
    virtual void InvalidateColumnArea(TColumnIndex column) = 0;
    virtual TRect RepaintNode(PLazyNode node) = 0;
    virtual void RepaintDropTarget() = 0;
    virtual void MeasureOnOwnCanvas(PLazyNode node) = 0;
    /// Slides `height` pixels of children out from under the node, or in if it is expanded, before it is toggled.
    virtual void AnimateToggle(PLazyNode node, uint32_t height) = 0;

    // Scrolling.
    virtual int ViewHeight() const = 0;
    virtual TPoint ScrollOffsets() const = 0;
    virtual void UpdateBothScrollBars(bool repaint) = 0;
    virtual bool ScrollNodeIntoView(PLazyNode node, bool center, bool horizontally) = 0;
    virtual void MakeTopNode(PLazyNode node) = 0;

    // Columns.
    virtual SortOrder HeaderSortOrder() const = 0;
    /// `kNoColumn` without columns.
    virtual TColumnIndex HeaderMainColumn() const = 0;
    virtual bool IsValidColumn(TColumnIndex column) const = 0;
    virtual bool ColumnAllowsFocus(TColumnIndex column) const = 0;
    /// `column` if it is visible or there are no columns; else the main column or the first that can have the focus.
    virtual TColumnIndex VisibleFocusColumn(TColumnIndex column) const = 0;

    // The editor and hints.
    virtual bool FinishEditing() = 0;
    virtual bool AbortEditing() = 0;
    /// Ends an edit whose node is about to go, even against the editor's will.
    virtual void AbandonEditing() = 0;
    virtual void PositionEditor() = 0;
    virtual void DismissHint() = 0;

protected:
    ~TreeHost() = default;
};

}  // namespace reelpost::tree
