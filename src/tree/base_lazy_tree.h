#pragma once

#include <QPointer>
#include <QTimer>

#include "platform/base/file_stream.h"
#include "platform/base/scope_exit.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/picture.h"
#include "platform/gui/custom_control.h"
#include "tree/clipboard_formats.h"
#include "tree/header/header_types.h"
#include "tree/input/edit_link.h"
#include "tree/input/input_types.h"
#include "tree/model/tree_error.h"
#include "tree/model/tree_host.h"
#include "tree/scroll_bar_options.h"
#include "tree/transfer/item_query.h"
#include "tree/transfer/transfer_types.h"
#include "tree/tree_colors.h"
#include "tree/tree_events.h"
#include "tree/tree_options.h"
#include "tree/view/check_image_kind.h"
#include "tree/view/view_types.h"

class QAccessibleInterface;
class QMenu;

namespace reelpost::tree {

class AccessibilityBridge;
class Decorations;
class DragSource;
class DropSite;
class NodeTransfer;
class Scroller;
class TLazyTreeColumns;
struct TreeInput;
struct TreeModel;
struct TTreeHintData;

/// Makes the parts that a descendant may replace; a constructor could not ask a virtual function for them.
/// One that is not set makes the standard part.
struct TreeClasses {
    std::function<std::unique_ptr<TCustomLazyTreeOptions>(TBaseLazyTree&)> OptionsClass;
    std::function<std::unique_ptr<TTreeHeader>(TBaseLazyTree&)> HeaderClass;
    std::function<std::unique_ptr<TLazyTreeColumn>(TLazyTreeColumns&)> ColumnClass;
};

/// The tree that owns a node; null for null.
TBaseLazyTree* TreeOfNode(PLazyNode node);

/// A tree that keeps only a small record for each row and asks the application for everything else, as late as it can.
///
/// This class is a facade. The work is done by collaborators in the folders beside it, and each section below is
/// forwarded to them in `base_lazy_tree_<folder>.cpp`. They call every virtual function through the tree.
/// Unless a function says otherwise, a null node stands for the hidden root where a parent is meant, and is ignored
/// elsewhere.
class TBaseLazyTree : public TCustomControl, private TreeHost {
    // Only for the class name that accessibility asks by: a tree has no signals, slots or properties of its own.
    Q_OBJECT

    // ==== The control (base_lazy_tree.cpp) ====
public:
    explicit TBaseLazyTree(QWidget* parent = nullptr, TreeClasses classes = {});
    /// A descendant that overrides `DoFreeNode` must call `BeginDestruction` in its own destructor.
    ~TBaseLazyTree() override;

    /// Copies another tree's settings. Of its nodes only the number of top-level ones carries over.
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    /// Between the two, settings are only stored, so that their order does not matter.
    void BeginLoading() { loading_ = true; }
    virtual void Loaded();
    bool IsLoading() const final { return loading_; }
    bool IsDestroying() const final { return destroying_; }
    /// The window is set up when the widget is polished: before it is first shown, at the latest.
    bool HandleAllocated() const final { return has_window_; }
    /// Whether a changed setting must be shown now.
    bool IsLive() const { return has_window_ && !loading_; }
    virtual bool CanFocus() const;
    virtual void ChangeScale(int multiplier, int divisor);
    QSize sizeHint() const override { return kInitialSize; }

    TCustomLazyTreeOptions& TreeOptions() const { return *options_; }
    void SetTreeOptions(const TCustomLazyTreeOptions& options) { options_->Assign(options); }
    bool HasOption(TreeOption auto option) const { return options_->Sets().Has(option); }
    void SetOption(TreeOption auto option, bool on = true) { options_->Set(option, on); }

    TTreeColors& Colors() { return colors_; }
    const TTreeColors& Colors() const { return colors_; }
    void SetColors(const TTreeColors& colors) { colors_.Assign(colors); }
    TScrollBarOptions& ScrollBarOptions() { return scroll_bar_options_; }
    const TScrollBarOptions& ScrollBarOptions() const { return scroll_bar_options_; }
    void SetScrollBarOptions(const TScrollBarOptions& options) { scroll_bar_options_.Assign(options); }

    TCheckImageKind CheckImageKind() const { return check_image_kind_; }
    void SetCheckImageKind(TCheckImageKind kind);
    /// Neither the list nor the menu is owned, and either is forgotten when it is destroyed.
    TImageList* CustomCheckImages() const { return custom_check_images_; }
    void SetCustomCheckImages(TImageList* images);
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
    /// The list that the kind stands for; null for `ckCustom` without a list.
    TImageList* CheckImages() const;

    /// For measuring outside of painting. It starts with the tree's font.
    TCanvas& Canvas();
    void StopTreeTimer(int id) final { KillTimer(id); }

protected:
    /// Ends background work and editing, and deletes the nodes while overrides can still hear of it.
    void BeginDestruction();
    virtual void CreateWnd();
    /// Makes `list` the one in `slot`, and watches it for changes and for its end.
    void ReplaceImageList(TImageList*& slot, TImageList* list);
    void HandleImageListChange();

    void Notification(TComponent& component, TOperation operation) override;
    void TimerFired(int id) override;
    bool event(QEvent* event) override;

private:
    friend class TCustomLazyTreeOptions;
    friend class TScrollBarOptions;
    friend class TTreeColors;
    friend TBaseLazyTree* TreeOfNode(PLazyNode node);

    static constexpr QSize kInitialSize{200, 100};

    template <typename... Parameters, typename... Arguments>
    void Fire(const TreeEvent<Parameters...>& handler, Arguments&&... arguments) {
        if (handler) handler(*this, std::forward<Arguments>(arguments)...);
    }
    /// Fires an event whose last parameter is its answer, which starts as "allowed".
    template <typename... Parameters, typename... Arguments>
    bool Ask(const TreeEvent<Parameters...>& handler, Arguments&&... arguments) {
        bool allowed = true;
        Fire(handler, std::forward<Arguments>(arguments)..., allowed);
        return allowed;
    }

    const OptionSets& Options() const final { return options_->Sets(); }
    void StartTreeTimer(int id, int milliseconds) final { SetTimer(id, milliseconds); }
    void AssignWidgetSettings(const TBaseLazyTree& source);
    void UpdateThemeState();
    /// Applies the settings that shape the window: its border, its scroll bars, whether it takes drops.
    void RecreateWnd();

    bool loading_ = false;
    bool destroying_ = false;
    bool has_window_ = false;
    std::unique_ptr<TCustomLazyTreeOptions> options_;
    TTreeColors colors_{*this};
    TScrollBarOptions scroll_bar_options_{*this};
    TCheckImageKind check_image_kind_ = ckLightCheck;
    TImageList* custom_check_images_ = nullptr;
    /// Once for each use, since one list may serve several purposes.
    std::vector<TImageList*> watched_images_;
    QPointer<QObject> popup_menu_;
    TBitmap canvas_bitmap_;
    /// Brings the worker thread's news to the GUI thread.
    QTimer cache_wake_;
    std::unique_ptr<TreeModel> model_;

    // ==== The model (base_lazy_tree_model.cpp, base_lazy_tree_navigation.cpp) ====
public:
    // ---- Nodes ----

    /// The hidden parent of the top-level nodes.
    PLazyNode RootNode() const;
    uint32_t RootNodeCount() const;
    void SetRootNodeCount(uint32_t count);
    /// Adds uninitialised children, or removes the last ones.
    void ChangeChildCount(PLazyNode node, uint32_t count);
    /// The number of rows: nodes that are visible and whose ancestors are all visible and expanded.
    uint32_t VisibleCount() const;

    /// The bytes that each node holds for the application; -1 until `OnGetNodeDataSize` has been asked.
    /// A change replaces all nodes with as many fresh top-level ones.
    int NodeDataSize() const;
    void SetNodeDataSize(int size);
    /// Starts as zeros and is aligned for pointers. Null for the root and when there is none.
    void* NodeData(PLazyNode node) const;
    template <typename T>
    T* NodeData(PLazyNode node) const {
        return static_cast<T*>(NodeData(node));
    }

    /// Without `reindex` the later siblings keep their `Index`, for callers that remove one of them next.
    void RemoveNode(PLazyNode node, bool reindex = true);
    void RemoveChildren(PLazyNode node, bool reset_has_children = false);
    void DeleteAllNodes() override;
    /// Answers whether it moved. A null target is the top of this tree. Nodes that go to another tree travel as a
    /// stream: they are new records there, and the old ones are freed.
    bool MoveNode(PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode, bool children_only = false);

    TTreeGetNodeDataSizeEvent OnGetNodeDataSize;
    /// Only for nodes with `nsInitialized` or `nsHasUserData`.
    TTreeFreeNodeEvent OnFreeNode;
    TTreeNodeMovingEvent OnNodeMoving;
    TTreeNodeMovedEvent OnNodeMoved;
    TTreeNodeCopyingEvent OnNodeCopying;
    /// With null when a whole tree has been loaded.
    TTreeNodeCopiedEvent OnNodeCopied;

    // ---- Initialisation, expansion and heights ----

    void EnsureNodeInitialized(PLazyNode node, bool recursive);
    void EnsureChildrenInitialized(PLazyNode node, bool recursive);
    void ReinitializeNode(PLazyNode node, bool recursive) override;
    void ReinitializeChildren(PLazyNode node, bool recursive) override;
    /// Deletes the node's children too; for the root, everything.
    virtual void ResetNodeToUninitialized(PLazyNode node);
    /// Initialises the node. Answers its own flag, whatever its ancestors show.
    bool NodeIsVisible(PLazyNode node);

    void ToggleExpansion(PLazyNode node);
    virtual void ExpandAll(PLazyNode node = nullptr);
    virtual void CollapseAll(PLazyNode node = nullptr);

    /// Measures the node first under `toVariableNodeHeight`.
    uint32_t NodeHeightOf(PLazyNode node);
    void ChangeNodeHeight(PLazyNode node, uint32_t height);
    /// Asks `OnMeasureItem`, unless the node has `nsHeightMeasured`.
    void MeasureNodeHeight(TCanvas& canvas, PLazyNode node);
    /// For nodes made from now on; 0 means 18.
    uint32_t DefaultNodeHeight() const;
    void SetDefaultNodeHeight(uint32_t height);

    TTreeInitNodeEvent OnInitNode;
    TTreeInitChildrenEvent OnInitChildren;
    TTreeChangeEvent OnResetNode;
    TTreeChangingEvent OnExpanding, OnCollapsing;
    TTreeChangeEvent OnExpanded, OnCollapsed;
    TTreeMeasureItemEvent OnMeasureItem;

    // ---- Navigation ----
    // In document order. The nodes passed on the way are initialised, except by the "NoInit" functions. "Visible"
    // functions keep to the rows; "Last" without "Child" is the deepest last descendant. None answers the root.

    PLazyNode GetFirstNode();
    PLazyNode GetFirstNodeNoInit() const;
    PLazyNode GetLastNode(PLazyNode parent = nullptr);
    PLazyNode GetLastNodeNoInit(PLazyNode parent = nullptr) const;
    PLazyNode GetNextNode(PLazyNode node);
    PLazyNode GetNextNodeNoInit(PLazyNode node) const;
    PLazyNode GetPreviousNode(PLazyNode node);
    PLazyNode GetPreviousNodeNoInit(PLazyNode node) const;
    PLazyNode GetFirstChildNode(PLazyNode parent);
    PLazyNode GetLastChildNode(PLazyNode parent);
    PLazyNode GetLastChildNodeNoInit(PLazyNode parent) const;
    PLazyNode GetNextSiblingNode(PLazyNode node);
    PLazyNode GetPreviousSiblingNode(PLazyNode node);

    PLazyNode GetFirstVisibleNode();
    PLazyNode GetFirstVisibleNodeNoInit() const;
    PLazyNode GetLastVisibleNode(PLazyNode parent = nullptr);
    PLazyNode GetLastVisibleNodeNoInit(PLazyNode parent = nullptr) const;
    /// For a node that is not shown, these go on from its nearest shown and expanded ancestor.
    PLazyNode GetNextVisibleNode(PLazyNode node);
    PLazyNode GetNextVisibleNodeNoInit(PLazyNode node) const;
    PLazyNode GetPreviousVisibleNode(PLazyNode node);
    PLazyNode GetPreviousVisibleNodeNoInit(PLazyNode node) const;
    PLazyNode GetFirstVisibleChildNode(PLazyNode parent);
    PLazyNode GetLastVisibleChildNode(PLazyNode parent);
    PLazyNode GetLastVisibleChildNodeNoInit(PLazyNode parent) const;
    PLazyNode GetNextVisibleSiblingNode(PLazyNode node);
    PLazyNode GetPreviousVisibleSiblingNode(PLazyNode node);
    PLazyNode GetPreviousVisibleSiblingNodeNoInit(PLazyNode node) const;

    PLazyNode GetFirstInitializedNode() const;
    PLazyNode GetNextInitializedNode(PLazyNode node) const;
    PLazyNode GetFirstSelectedNode() { return GetNextSelectedNode(nullptr); }
    PLazyNode GetNextSelectedNode(PLazyNode node);
    PLazyNode GetFirstCutCopyNode() { return GetNextCutCopyNode(nullptr); }
    PLazyNode GetNextCutCopyNode(PLazyNode node);
    /// With `resolve`, nodes below another of the result are left out.
    TNodeArray CollectSelectedNodes(bool resolve) const;
    TNodeArray CollectCutCopyNodes(bool resolve) const;

    static bool IsFullyVisible(PLazyNode node);
    static bool AncestorsShowNode(PLazyNode node);
    /// The nearest ancestor that is shown and expanded, which may be the root.
    static PLazyNode GetVisibleExpandedAncestor(PLazyNode node);
    static bool IsDescendantOf(PLazyNode node, PLazyNode potential_parent);
    static bool IsFirstShownChild(PLazyNode parent, PLazyNode node);
    static bool IsLastShownChild(PLazyNode parent, PLazyNode node);
    static bool HasShownSiblingAfter(PLazyNode node);
    /// 0 for a top-level node.
    static int GetNodeLevel(PLazyNode node);
    /// How much deeper `to` lies.
    virtual int LevelDifference(PLazyNode from, PLazyNode to) const;
    /// Negative when `a` comes first.
    static int CompareDocumentOrder(PLazyNode a, PLazyNode b);

    // ---- Positions ----

    /// The node whose row holds `y`, which with `relative` counts from the client area's top, as `node_top` then does.
    /// Null below the last row, and `node_top` is left alone.
    PLazyNode NodeAtPosition(int x, int y, bool relative, int& node_top);
    PLazyNode NodeAtPosition(int x, int y, bool relative = true);
    /// A row at or before the given one and its top, as near as the cache knows one; else the first row.
    PLazyNode FindCacheEntryForPosition(int y, int& top) const;
    PLazyNode FindCacheEntryForNode(PLazyNode node, int& top) const;
    uint32_t PositionCacheEntryCount() const;
    /// Changes whenever the rows on show may have: nodes added, removed, moved, expanded, collapsed, shown or hidden.
    uint64_t ShownRowsChanges() const;
    void InvalidatePositionCache();
    void RequestCacheValidation() override;
    void StopBackgroundValidation();

    // ---- Selection and focus ----

    int SelectedCount() const;
    /// Disabled nodes, and those that break a selection constraint, silently stay unselected.
    void SetNodeSelected(PLazyNode node, bool selected);
    void SelectAllNodes(bool visible_only);
    void UnselectAll();
    virtual void DeleteSelection();
    /// Where ranges start.
    PLazyNode RangeAnchor() const;

    PLazyNode FocusedNode() const;
    void MoveFocusTo(PLazyNode node);
    TColumnIndex FocusedColumn() const;
    void ChangeFocusedColumn(TColumnIndex column);
    virtual void FocusCell(PLazyNode node, TColumnIndex column);

    /// The selection changed. The node is null when several did.
    TTreeChangeEvent OnChange;
    TTreeFocusChangingEvent OnFocusChanging;
    TTreeFocusChangeEvent OnFocusChanged;

    // ---- Check states ----

    void SetNodeCheckState(PLazyNode node, TCheckState state);
    /// The state that a click gives.
    virtual TCheckState NextCheckState(TNodeCheckType type, TCheckState state) const;

    TTreeCheckChangingEvent OnChecking;
    TTreeChangeEvent OnChecked;

    // ---- Updates and states ----

    /// Painting, scroll bars, automatic sorting and change notifications wait for the outermost end.
    void BeginTreeUpdate();
    void EndTreeUpdate();
    /// An update that ends with the scope: `const auto update = tree.UpdateScope();`
    auto UpdateScope() {
        BeginTreeUpdate();
        return ScopeExit([this] { EndTreeUpdate(); });
    }
    int UpdateCount() const;
    TLazyTreeStates States() const;
    bool IsEditingNode() const { return States().Has(tsEditing); }
    /// Milliseconds of quiet after which a burst of changes is reported, once.
    uint32_t ChangeDelay() const;
    void SetChangeDelay(uint32_t milliseconds);

    TTreeStructureChangeEvent OnStructureChange;
    TTreeStateChangeEvent OnStateChange;
    TTreeUpdatingEvent OnUpdating;

    // ---- Sorting ----

    /// Stable in both directions. With `do_init` the nodes are initialised before they are compared.
    void SortChildren(PLazyNode node, TColumnIndex column, TSortDirection direction, bool do_init = true) override;
    /// Sorts the children of every initialised node; nothing for a column below `kNoColumn`.
    void SortTree(TColumnIndex column, TSortDirection direction, bool do_init = true);

    TTreeCompareEvent OnCompareNodes;

    // ---- Streams ----

    virtual void SaveTreeToStream(TStream& stream, PLazyNode node = nullptr);
    /// Throws `ELazyTreeError`: for a wrong header with the tree unchanged, later with the nodes read so far.
    virtual void LoadTreeFromStream(TStream& stream);
    virtual void LoadTreeFromFile(const Path& path);

    TTreeSaveNodeEvent OnSaveNode, OnLoadNode;

protected:
    /// Gives every node `size` more zeroed bytes and answers their offset from the node. For constructors only.
    size_t ReserveNodeDataArea(size_t size);
    PLazyNode CreateNodeRecord();
    /// `destination` may belong to any tree, but the node must have been made by that one.
    static void LinkNode(PLazyNode node, PLazyNode destination, TTreeNodeAttachMode mode);
    /// Answers the former next sibling, or else the previous one.
    PLazyNode UnlinkNode(PLazyNode node, bool keep_focus, bool reindex = true);
    void DoGetNodeDataSize(int& size) override;
    /// Frees the record: an override calls this last.
    void DoFreeNode(PLazyNode node) override;
    bool DoNodeMoving(PLazyNode node, PLazyNode target) override;
    void DoNodeMoved(PLazyNode node) override;
    virtual bool DoNodeCopying(PLazyNode node, PLazyNode target);
    void DoNodeCopied(PLazyNode node) override;

    void InitializeNode(PLazyNode node) override;
    void InitNodeChildren(PLazyNode node) override;
    uint32_t CountVisibleDescendants(PLazyNode node) override;
    void UpdateAllChildrenHiddenFlag(PLazyNode node) override;
    void UpdateAllChildrenHiddenFlags() override;
    void DoInitNode(PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) override;
    void DoInitChildren(PLazyNode node, uint32_t& count) override;
    void DoResetNode(PLazyNode node) override;
    bool DoExpanding(PLazyNode node) override;
    void DoExpanded(PLazyNode node) override;
    bool DoCollapsing(PLazyNode node) override;
    void DoCollapsed(PLazyNode node) override;
    virtual void DoMeasureItem(TCanvas& canvas, PLazyNode node, int& height);

    void AddNodeToSelection(PLazyNode node) override;
    /// With `force_insert`, neither `nsDisabled` nor the constraints count.
    void AddNodesToSelection(TNodeArray nodes, bool force_insert) override;
    void RemoveNodeFromSelection(PLazyNode node) override;
    /// These neither repaint nor report. They answer whether anything was added.
    bool InsertIntoSelection(TNodeArray nodes, bool force_insert);
    bool InsertNodeIntoSelection(PLazyNode node, bool force_insert) {
        return InsertIntoSelection({node}, force_insert);
    }
    /// Searches between two entries, where -1 is the list's end. `index` is where the node is or would go.
    bool LocateInSelection(PLazyNode node, int& index, int low_bound, int high_bound) const override;
    /// Unselects silently and leaves a dead entry for `PackSelectionArray`, which the end of an update calls.
    void MarkUnselected(PLazyNode node) override;
    void PackSelectionArray();
    void ResetSelectionList() override;
    /// Makes the focused node the anchor.
    void ResetSelectionAnchor() override;
    void SetRangeAnchor(PLazyNode node);
    /// Ranges run over rows, in either direction. A null start is the first row.
    void SelectNodeRange(PLazyNode start, PLazyNode end, bool add_only) override;
    virtual void ToggleSelectionRange(PLazyNode start, PLazyNode end);
    virtual void UnselectNodeRange(PLazyNode start, PLazyNode end);
    void ClearTempNodeList() override;
    void AppendToTempNodeList(PLazyNode node) override;
    void HandleClickSelection(PLazyNode node, TShiftState shift, bool drag_pending);

    /// Does not fire `OnFocusChanged`.
    void ChangeFocus(PLazyNode node, bool ask) override;
    /// Asks and tells nobody.
    void StoreFocusedColumn(TColumnIndex column);
    virtual void HandleMainColumnChange();
    bool DoFocusChanging(PLazyNode old_node, PLazyNode new_node, TColumnIndex old_column,
                         TColumnIndex new_column) override;
    void DoFocusChanged(PLazyNode node, TColumnIndex column) override;

    /// All three answer false when the node is changing already or an ancestor's change was refused.
    bool ApplyCheckState(PLazyNode node, TCheckState state) override;
    bool ChangeCheckState(PLazyNode node, TCheckState state);
    bool UpdateParentCheckState(PLazyNode node, TCheckState state) override;
    bool DoChecking(PLazyNode node, TCheckState& state) override;
    void DoChecked(PLazyNode node) override;

    void MarkChangePending(bool is_structure_change, PLazyNode node, TChangeReason reason) override;
    void ScheduleChange(PLazyNode node) override;
    void ScheduleStructureChange(PLazyNode node, TChangeReason reason) override;
    void DoChange(PLazyNode node) override;
    void DoStructureChange(PLazyNode node, TChangeReason reason) override;
    /// Every change of `States` passes through here. A state in both sets ends up cleared.
    void DoStateChange(TLazyTreeStates enter, TLazyTreeStates leave = {}) override;
    void DoUpdating(TTreeUpdateState state) override;
    int DoCompareNodes(PLazyNode a, PLazyNode b, TColumnIndex column) override;

    void WriteNodeToStream(TStream& stream, PLazyNode node) override;
    /// A descendant adds its own chunks after these.
    void WriteNodeChunks(TStream& stream, PLazyNode node) override;
    void PatchChunkSize(TStream& stream, int64_t chunk_start, int64_t chunk_end) override;
    /// The topmost nodes that are marked for the clipboard, or else selected, without a stream header.
    void WriteNodesForTransfer(TStream& stream, bool for_clipboard);
    /// Makes, links and fills a node from the next one in the stream.
    PLazyNode InsertStreamedNode(TStream& stream, int version, PLazyNode target, TTreeNodeAttachMode mode);
    /// Fills a linked node, and takes what was stored as selected into the selection.
    void ReadSubtreeFromStream(TStream& stream, int version, PLazyNode node) override;
    void ReadNodeFromStream(TStream& stream, int version, PLazyNode node) override;
    /// Answers whether it knew the chunk. `size` has been checked against the node's end.
    bool ReadNodeChunk(TStream& stream, int version, PLazyNode node, int type, int size) override;
    virtual void SkipStreamedNode(TStream& stream);
    void DoSaveNode(PLazyNode node, TStream& stream) override;
    void DoLoadNode(PLazyNode node, TStream& stream) override;

private:
    /// Tells every collaborator that the node is about to be freed.
    void ForgetNode(PLazyNode node);
    void MeasureOnOwnCanvas(PLazyNode node) final { MeasureNodeHeight(Canvas(), node); }

    // ==== Header and columns (base_lazy_tree_header.cpp) ====
public:
    TTreeHeader& Header() const { return *header_; }
    void SetHeader(const TTreeHeader& header);
    /// The width that a column needs for the content of all shown nodes, or of those in view.
    virtual int GetMaxColumnWidth(TColumnIndex column, bool only_nodes_in_view = false);
    /// Where the header row lies in the control, scroll bar included; it has no height while the header is hidden.
    TRect ComputeHeaderRect() const;

    TTreeHeaderClickEvent OnHeaderClick, OnHeaderDblClick;
    TTreeHeaderMouseEvent OnHeaderMouseDown, OnHeaderMouseUp;
    TTreeHeaderMouseMoveEvent OnHeaderMouseMove;
    TTreeHeaderDraggingEvent OnHeaderDragging;
    TTreeHeaderDraggedEvent OnHeaderDragged;
    TTreeHeaderDraggedOutEvent OnHeaderDraggedOut;
    TTreeHeaderPaintEvent OnHeaderDraw;
    TTreeHeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;
    TTreeAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    TTreeGetHeaderCursorEvent OnGetHeaderCursor;
    TTreeHeaderNotifyEvent OnColumnResize;
    TTreeCanSplitterResizeColumnEvent OnCanSplitterResizeColumn;
    TTreeBeforeAutoFitColumnsEvent OnBeforeAutoFitColumns;
    TTreeAfterAutoFitColumnsEvent OnAfterAutoFitColumns;
    TTreeBeforeGetMaxColumnWidthEvent OnBeforeGetMaxColumnWidth;
    TTreeAfterGetMaxColumnWidthEvent OnAfterGetMaxColumnWidth;
    /// The node is null for the header.
    TreeEvent<PLazyNode, TColumnIndex, TPoint, bool& /*ask_parent*/, QMenu*&> OnGetPopupMenu;

protected:
    /// After any change of a column's width, or with `kNoColumn` of all.
    virtual void DoColumnResize(TColumnIndex column);
    virtual void DoHeaderClick(TColumnIndex column, TMouseButton button, TShiftState shift, TPoint point);
    virtual void DoHeaderDblClick(TColumnIndex column, TMouseButton button, TShiftState shift, TPoint point);
    virtual void DoHeaderMouseDown(TMouseButton button, TShiftState shift, TPoint point);
    virtual void DoHeaderMouseMove(TShiftState shift, TPoint point);
    virtual void DoHeaderMouseUp(TMouseButton button, TShiftState shift, TPoint point);
    virtual bool DoHeaderDragging(TColumnIndex column);
    virtual void DoHeaderDragged(TColumnIndex column, int old_position);
    virtual void DoHeaderDraggedOut(TColumnIndex column, TPoint screen_point);
    virtual void DoHeaderDraw(TCanvas& canvas, TLazyTreeColumn& column, const TRect& rect, bool hover, bool pressed,
                              TTreeDropMarkMode drop_mark);
    virtual void DoHeaderDrawQueryElements(THeaderPaintInfo& info, THeaderPaintElements& elements);
    virtual void DoAdvancedHeaderDraw(THeaderPaintInfo& info, THeaderPaintElements elements);
    virtual void DoGetHeaderCursor(QCursor& cursor);
    virtual void DoCanSplitterResizeColumn(TPoint point, TColumnIndex column, bool& allowed);
    virtual void DoBeforeAutoFitColumns(TSmartAutoFitType& type);
    virtual void DoAfterAutoFitColumns();

private:
    friend class HeaderMouse;
    friend class HeaderPainter;
    friend class TLazyTreeColumn;
    friend class TLazyTreeColumns;
    friend class TTreeHeader;

    SortOrder HeaderSortOrder() const final;
    TColumnIndex HeaderMainColumn() const final;
    bool IsValidColumn(TColumnIndex column) const final;
    bool ColumnAllowsFocus(TColumnIndex column) const final;
    TColumnIndex VisibleFocusColumn(TColumnIndex column) const final;

    decltype(TreeClasses::ColumnClass) column_class_;
    std::unique_ptr<TTreeHeader> header_;

    // ==== The look (base_lazy_tree_look.cpp) ====
public:
    /// Of the content, in a tree without columns.
    TAlignment Alignment() const { return look_.Alignment; }
    void SetAlignment(TAlignment alignment) { ChangeLook(look_.Alignment, alignment); }
    /// The alignment that the control's content follows before any mirroring.
    virtual TAlignment GetControlsAlignment() const { return Alignment(); }
    /// Follows the widget's layout direction until it is set.
    TBiDiMode BiDiMode() const { return bidi_mode_; }
    void SetBiDiMode(TBiDiMode mode);
    bool UseRightToLeftAlignment() const { return bidi_mode_ == bdRightToLeft; }
    TTreeNodeAlignment NodeAlignment() const { return look_.NodeAlignment; }
    void SetNodeAlignment(TTreeNodeAlignment alignment) { ChangeLook(look_.NodeAlignment, alignment); }

    /// The width of a level, the gap before a cell's images, the gap on either side of its text, and the room below
    /// the last row.
    int Indent() const { return look_.Indent; }
    void SetIndent(int width) { ChangeLook(look_.Indent, width); }
    int Margin() const { return look_.Margin; }
    void SetMargin(int width) { ChangeLook(look_.Margin, width); }
    int TextMargin() const { return look_.TextMargin; }
    void SetTextMargin(int width) { ChangeLook(look_.TextMargin, width); }
    uint32_t BottomSpace() const { return look_.BottomSpace; }
    void SetBottomSpace(uint32_t height) { ChangeLook(look_.BottomSpace, height); }

    /// The widget style draws the buttons instead under `toThemeAware`.
    TTreeButtonStyle ButtonStyle() const { return look_.ButtonStyle; }
    void SetButtonStyle(TTreeButtonStyle style) { ChangeLook(look_.ButtonStyle, style); }
    TTreeButtonFillMode ButtonFillMode() const { return look_.ButtonFillMode; }
    void SetButtonFillMode(TTreeButtonFillMode mode) { ChangeLook(look_.ButtonFillMode, mode); }
    TTreeLineStyle LineStyle() const { return look_.LineStyle; }
    void SetLineStyle(TTreeLineStyle style) { ChangeLook(look_.LineStyle, style); }
    TTreeLineMode LineMode() const { return look_.LineMode; }
    void SetLineMode(TTreeLineMode mode) { ChangeLook(look_.LineMode, mode); }
    int SelectionCurveRadius() const { return look_.SelectionCurveRadius; }
    void SetSelectionCurveRadius(int radius) { ChangeLook(look_.SelectionCurveRadius, radius); }
    uint8_t SelectionBlendFactor = 128;
    TTreeDrawSelectionMode DrawSelectionMode = smDottedRectangle;

    /// Shown under `toShowBackground`, if it is a bitmap.
    const TPicture& Background() const { return background_; }
    void SetBackground(const TPersistent& picture_or_graphic);
    int BackgroundOffsetX() const { return look_.BackgroundOffset.X; }
    void SetBackgroundOffsetX(int offset) { ChangeLook(look_.BackgroundOffset.X, offset); }
    int BackgroundOffsetY() const { return look_.BackgroundOffset.Y; }
    void SetBackgroundOffsetY(int offset) { ChangeLook(look_.BackgroundOffset.Y, offset); }

    /// Neither is owned, and either is forgotten when it is destroyed.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    TImageList* StateImages() const { return state_images_; }
    void SetStateImages(TImageList* images);

    TBorderStyle BorderStyle() const { return look_.BorderStyle; }
    void SetBorderStyle(TBorderStyle style) { ChangeLook(look_.BorderStyle, style); }
    /// Whether the border and the bevel are shaded, or plain lines.
    bool Ctl3D() const { return look_.Ctl3D; }
    void SetCtl3D(bool shaded) { ChangeLook(look_.Ctl3D, shaded); }
    const TTreeBevel& Bevel() const { return look_.Bevel; }
    void SetBevel(const TTreeBevel& bevel) { ChangeLook(look_.Bevel, bevel); }

    TTreeGetLineStyleEvent OnGetLineStyle;

protected:
    virtual void DoGetLineStyle(BrushPattern& pattern);
    void BuildButtonAndLineBitmaps(bool buttons, bool lines);

    void ColorChanged() override;
    void FontChanged() override;
    void EnabledChanged() override;
    void ThemeChanged() override;

private:
    template <typename T>
    void ChangeLook(T& setting, const T& value) {
        if (std::exchange(setting, value) != value) LookChanged();
    }
    void LookChanged();
    void AssignLook(const TBaseLazyTree& source);
    void BiDiModeChanged();
    void OrderColumnsForBiDiMode();
    void RebuildButtonBitmaps() { BuildButtonAndLineBitmaps(/*buttons=*/true, /*lines=*/false); }
    /// Applies the border, and makes room for the bevel and the header.
    void UpdateFrame();

    TreeLook look_;
    TBiDiMode bidi_mode_ = isRightToLeft() ? bdRightToLeft : bdLeftToRight;
    TPicture background_;
    TImageList* images_ = nullptr;
    TImageList* state_images_ = nullptr;

    // ==== Scrolling and geometry (base_lazy_tree_view.cpp) ====
public:
    /// Zero or negative: how far the content has moved.
    int HorizontalOffset() const;
    void SetHorizontalOffset(int offset);
    int VerticalOffset() const;
    void SetVerticalOffset(int offset);
    /// Keeps both offsets within range, and answers whether anything moved. Only pixels within `clip` are moved.
    virtual bool SetScrollOffsets(TPoint offsets, TTreeScrollUpdateOptions options = kFullScrollUpdate,
                                  const std::optional<TRect>& clip = std::nullopt);
    /// How much of the content lies left of the client area, in either reading direction.
    int EffectiveHorizontalOffset() const;
    /// The size of the content, and the same enlarged to the client area.
    TSize ScrollRange() const;
    TRect FullAreaRect() const;

    void RefreshHorizontalScrollBar(bool repaint);
    void RefreshVerticalScrollBar(bool repaint);
    void UpdateBothScrollBars(bool repaint) override;

    /// Expands the node's ancestors. Answers whether it scrolled.
    bool ScrollNodeIntoView(PLazyNode node, bool center, bool horizontally = false) final;
    /// Without fixed columns, the column is always centred.
    bool ScrollColumnIntoView(TColumnIndex column, bool center);
    PLazyNode CurrentTopNode();
    void MakeTopNode(PLazyNode node) final;

    TTreeScrollEvent OnScroll;
    TreeEvent<TScrollBarKind, bool /*show*/> OnShowScrollbar;

    /// In client coordinates, and empty for a node that is not shown. `kNoColumn` stands for the whole row.
    /// `text_only` narrows it to the content, which with `unclipped` may reach beyond the cell.
    TRect GetCellRect(PLazyNode node, TColumnIndex column, bool text_only, bool unclipped = false,
                      bool with_content_margin = false);
    /// What lies at a point in client coordinates or, without `relative`, in those of the unscrolled content.
    virtual TTreeHitInfo HitTestAt(TPoint point, bool relative = true);
    /// The width of a cell's content. A null canvas stands for the tree's own.
    virtual int MeasureNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas);
    virtual TPoint GetCellContentMargin(PLazyNode node, TColumnIndex column, TTreeContentMarginKind kind,
                                        TCanvas* canvas);
    virtual CellTextInfo GetCellTextInfo(PLazyNode node, TColumnIndex column);
    virtual bool NodeHasImage(PLazyNode node, TTreeImageKind kind, TColumnIndex column);
    /// The right edge of the widest row in view, for a tree without columns.
    virtual int VisibleContentRightEdge();
    /// How far right-to-left columns move right to end at the control's edge.
    virtual int RightToLeftOffset(bool exclude_scroll_bar) const;
    /// Where the first column starts in the unscrolled client area.
    int ColumnsOrigin() const;
    /// The width of the frame, as a negative size to inflate the control's rectangle by.
    virtual TSize MeasureBorder() const;

    TTreeGetCellIsEmptyEvent OnGetCellIsEmpty;
    TTreeGetImageEvent OnGetImageIndex;
    /// Asked in place of `OnGetImageIndex`; it may name another list.
    TTreeGetImageExEvent OnGetImageIndexEx;
    TTreeGetImageTextEvent OnGetImageText;
    /// The result is 0 when the node matches the text typed so far.
    TreeEvent<PLazyNode, const std::u16string&, int& /*result*/> OnIncrementalSearch;

protected:
    virtual void DoScroll(int delta_x, int delta_y);
    virtual void DoShowScrollbar(TScrollBarKind kind, bool show);
    /// Add to `hit.HitParts` what lies `x` pixels right of the cell's left edge.
    virtual void HitTestCellLeftToRight(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width);
    virtual void HitTestCellRightToLeft(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width);
    /// Fills one of the record's slots; the image comes from `images` unless the application names another list.
    virtual void FetchImageInfo(TTreePaintRecord& record, TTreeImageKind kind, TImageList* images,
                                TTreeImageSlotIndex slot);
    virtual TImageList* DoGetImageIndex(PLazyNode node, TTreeImageKind kind, TColumnIndex column, bool& ghosted,
                                        int& index);
    virtual void DoGetImageText(PLazyNode node, TTreeImageKind kind, TColumnIndex column, std::u16string& text);
    virtual bool DoGetCellIsEmpty(PLazyNode node, TColumnIndex column);
    virtual int DoIncrementalSearch(PLazyNode node, const std::u16string& text);
    virtual std::u16string GetNodeHintText(PLazyNode node, TColumnIndex column, TTreeTooltipLineBreakStyle& style);
    virtual std::u16string GetNodeTooltipText(PLazyNode node, TColumnIndex column, TTreeTooltipLineBreakStyle& style);

    void Resize() override;
    void Scrolled(TScrollBarKind kind, TScrollCode code, int position) override;

private:
    friend class CellLayout;
    friend class Scroller;

    int ViewHeight() const final { return ClientHeight(); }
    TPoint ScrollOffsets() const final;
    void ResetScrollOffsets();

    std::unique_ptr<Scroller> scroller_;

    // ==== Painting (base_lazy_tree_paint.cpp) ====
public:
    /// Paints `window` of the unscrolled content with its top left corner at `target`. Does nothing while painting.
    void RenderTree(TCanvas& canvas, const TRect& window, TPoint target, TTreePaintPasses passes,
                    TPixelFormat format = pf32bit);
    /// Paints the client area, without column colours, and the same below the header, onto another surface.
    void PrintClient(TCanvas& canvas);
    void Print(TCanvas& canvas);

    /// None of these does anything during an update. The first answers the row.
    TRect RepaintNode(PLazyNode node) override;
    void InvalidateFromNodeDown(PLazyNode node) final;
    void InvalidateColumnArea(TColumnIndex column) final;
    /// Paints the node's row before it returns.
    void RedrawNodeNow(PLazyNode node);

    const InteractionState& Interaction() const { return interaction_; }
    /// Whether the selection has the colours of a focused tree.
    bool LooksFocused() const { return hasFocus() || HasOption(toPopupMode); }
    bool ShowsBackground() const;

    TTreePaintEvent OnBeforePaint, OnAfterPaint;
    TTreeBeforeItemPaintEvent OnBeforeItemPaint;
    TTreeBeforeItemEraseEvent OnBeforeItemErase;
    TTreeAfterItemEraseEvent OnAfterItemErase;
    TTreeAfterItemPaintEvent OnAfterItemPaint;
    TTreeBeforeCellPaintEvent OnBeforeCellPaint;
    TTreeAfterCellPaintEvent OnAfterCellPaint;
    TTreeBackgroundPaintEvent OnPaintBackground;

protected:
    void Paint(TCanvas& canvas) override;

    // The stages of painting, in their order.
    virtual void DoBeforePaint(TCanvas& canvas);
    /// Answers true when the row has been painted.
    virtual bool DoBeforeItemPaint(TCanvas& canvas, PLazyNode node, const TRect& row);
    virtual void DoBeforeItemErase(TCanvas& canvas, PLazyNode node, const TRect& row, TColor& color,
                                   TItemEraseAction& action);
    virtual void DoAfterItemErase(TCanvas& canvas, PLazyNode node, const TRect& row);
    /// May widen the record's cell over the columns before the one that it names as the next.
    virtual void AdjustCellSpan(TTreePaintRecord& record, TColumnIndex& next_non_empty);
    virtual int CheckImageIndex(PLazyNode node);
    /// The shared images of a kind; none for `ckCustom`.
    virtual TImageList* CheckImageListFor(TCheckImageKind kind) const;
    virtual void DoBeforeCellPaint(TCanvas& canvas, PLazyNode node, TColumnIndex column, TTreeCellPaintMode mode,
                                   const TRect& cell, TRect& content);
    /// `center` is the y of the row's centre line, and `lines` has an entry for each level of indentation.
    virtual void DrawTreeLines(const TTreePaintRecord& record, int center, const TLineImage& lines);
    /// Both ends belong to the line, which has the canvas's font colour.
    virtual void PaintDottedHorzLine(const TTreePaintRecord& record, int left, int top, int right);
    virtual void PaintDottedVertLine(const TTreePaintRecord& record, int top, int left, int bottom);
    /// `button_top` counts from the cell's top, and `button_x` from its leading edge.
    virtual void DrawExpandButton(TCanvas& canvas, PLazyNode node, TBiDiMode bidi_mode, int button_top, int button_x,
                                  const TRect& cell);
    virtual void DrawCheckImage(const TTreePaintRecord& record);
    virtual void DrawNodeImage(TTreePaintRecord& record, TTreeImageSlotIndex slot, bool with_overlay);
    /// The base tree's cells have no content.
    virtual void PaintNodeContent(TTreePaintRecord& /*record*/) {}
    virtual void DoAfterCellPaint(TCanvas& canvas, PLazyNode node, TColumnIndex column, const TRect& cell);
    virtual void DoAfterItemPaint(TCanvas& canvas, PLazyNode node, const TRect& row);
    virtual void PaintDropMark(TCanvas& canvas, PLazyNode node, const TRect& row);
    /// The rubber band, in the coordinates of a row's canvas.
    virtual void DrawSelectionRectangle(TCanvas& canvas, const TRect& selection);
    /// Answers true when the area below the last row has been painted.
    virtual bool DoPaintBackground(TCanvas& canvas, const TRect& rect);
    virtual void DoAfterPaint(TCanvas& canvas);
    /// In the coordinates of the control.
    virtual void PaintBevelBorder(TCanvas& canvas);

    InteractionState interaction_;

private:
    friend class CellPainter;
    friend class Decorations;
    friend class RowPainter;

    void RenderClientArea(TCanvas& canvas, const TRect& area, TTreePaintPasses passes);
    void SwitchRedraw(bool updating) final;
    void InvalidateClient() final { Invalidate(); }
    void InvalidateRows(int top, int bottom) final { InvalidateRect({0, top, ClientWidth(), bottom}); }
    void RepaintDropTarget() final;

    std::unique_ptr<Decorations> decorations_;

    // ==== Mouse, keyboard, hints and editing (base_lazy_tree_input.cpp) ====
public:
    // ---- The mouse ----

    /// Shown over the hot node; the tree's own cursor when not set.
    std::optional<QCursor> HotCursor;
    TDragMode DragMode = dmManual;
    /// The property in which a menu finds the tree that opened it.
    static constexpr char kPopupComponent[] = "popupComponent";

    TreeEvent<TMouseButton, TShiftState, TPoint> OnMouseDown, OnMouseUp;
    TreeEvent<TShiftState, TPoint> OnMouseMove;
    TreeEvent<TShiftState, int /*delta*/, TPoint, bool& /*handled*/> OnMouseWheel;
    TreeEvent<> OnClick, OnDblClick;
    TreeEvent<TColumnIndex, TShiftState> OnColumnClick, OnColumnDblClick;
    TreeEvent<PLazyNode /*old*/, PLazyNode /*new*/> OnHotChange;
    TreeEvent<QCursor&> OnGetCursor;
    /// The answer starts as no.
    TreeEvent<PLazyNode, TColumnIndex, bool& /*allowed*/> OnDragAllowed;

    // ---- The keyboard ----

    bool WantTabs = false;
    TTreeIncrementalSearch IncrementalSearch() const { return incremental_search_; }
    void SetIncrementalSearch(TTreeIncrementalSearch search);
    TTreeSearchDirection IncrementalSearchDirection = sdForward;
    TTreeSearchStart IncrementalSearchStart = ssFocusedNode;
    uint32_t IncrementalSearchTimeout = 1000;
    /// The property of the tree, or of a parent, that holds the help context for nodes without one.
    static constexpr char kHelpContext[] = "helpContext";

    TreeEvent<const KeyStroke&> OnKeyDown, OnKeyUp;
    TreeEvent<char16_t> OnKeyPress;
    /// May change the key before the tree acts on it.
    TreeEvent<KeyStroke&, bool& /*do_default*/> OnKeyAction;
    TreeEvent<PLazyNode, TColumnIndex, int& /*context*/> OnGetHelpContext;
    /// The application is to open its help.
    TreeEvent<int /*context*/> OnShowHelp;

    // ---- Movement and hints ----

    /// In milliseconds, as are the delays. Setting it also switches `toAnimatedToggle`: off for 0, else on.
    uint32_t AnimationDuration() const { return animation_duration_; }
    void SetAnimationDuration(uint32_t milliseconds);
    uint32_t AutoScrollDelay = 1000;
    uint32_t AutoScrollInterval = 1;
    bool ShowHint = true;
    THintAnimationType HintAnimation = hatSystemDefault;
    TTreeHintMode HintMode = hmDefault;

    // ---- Editing ----

    /// Focuses the node, and answers whether an edit is running afterwards.
    virtual bool EditCell(PLazyNode node, TColumnIndex column);
    virtual bool IsCellEditable(PLazyNode node, TColumnIndex column);
    /// Both answer false when the editor refuses, or when the edit was only pending.
    bool FinishEditing() final;
    bool AbortEditing() final;
    /// From a click on the selected node until its editor opens.
    uint32_t EditDelay = 1000;

    TreeEvent<PLazyNode, TColumnIndex, bool& /*allowed*/> OnEditing;
    TreeEvent<PLazyNode, TColumnIndex, std::shared_ptr<ITreeEditLink>&> OnCreateEditor;
    TreeEvent<PLazyNode, TColumnIndex> OnEdited;
    TreeEvent<TColumnIndex> OnEditCancelled;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, TPoint point) override;
    void MouseMove(TShiftState shift, TPoint point) override;
    void MouseUp(TMouseButton button, TShiftState shift, TPoint point) override;
    void MouseLeave() override;
    bool MouseWheel(TScrollBarKind kind, TShiftState shift, int delta, TPoint point) override;
    bool KeyDown(const KeyStroke& stroke) override;
    bool KeyUp(const KeyStroke& stroke) override;
    bool KeyPress(char16_t character) override;
    void FocusGained() override;
    void FocusLost() override;
    bool HintShow(THintInfo& info) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// Drops what the user had begun, when a modal window takes over.
    virtual void CancelMode();

    virtual void MouseDownAt(const TMouseMessage& message, const TTreeHitInfo& hit);
    virtual void MouseUpAt(const TMouseMessage& message, const TTreeHitInfo& hit);
    virtual void MouseDoubleClickAt(const TMouseMessage& message, const TTreeHitInfo& hit);
    virtual void UpdateHotNode(TPoint point);
    /// Moves the rubber band's loose corner, and selects what it touches. Both answer whether anything changed.
    virtual bool UpdateSelectionRect(TPoint point);
    bool HandleRubberBand();
    virtual void DoGetCursor(QCursor& cursor);
    virtual void DoHotChange(PLazyNode old_node, PLazyNode new_node);
    virtual void DoColumnClick(TColumnIndex column, TShiftState shift);
    virtual void DoColumnDblClick(TColumnIndex column, TShiftState shift);
    virtual bool DoDragAllowed(PLazyNode node, TColumnIndex column);
    /// Asks for the node and then for its ancestors.
    virtual QMenu* DoGetPopupMenu(PLazyNode node, TColumnIndex column, TPoint point);
    virtual bool NodeHasPopupMenu(PLazyNode node, TColumnIndex column, TPoint point);
    virtual QMenu* ShowNodePopupMenu(PLazyNode node, TColumnIndex column, TPoint point);

    virtual bool DoKeyAction(KeyStroke& stroke);
    virtual void IncrementalSearchKey(char16_t character);

    virtual bool AutoScrollAllowed();
    virtual TAutoScrollDirections GetAutoScrollDirections(TPoint point);
    virtual void CheckAutoScroll(TPoint point);
    virtual void AutoScrollStep();
    virtual void BeginWheelPanning(TPoint point);
    virtual void EndWheelPanning();
    virtual void UpdatePanningCursor(TPoint point);
    /// Blocks for `duration` milliseconds. Does nothing while another animation runs.
    virtual void RunAnimation(int steps, int duration, const AnimationCallback& callback);

    /// Never `hatSystemDefault`.
    virtual THintAnimationType GetHintAnimationType() const;
    virtual std::unique_ptr<THintWindow> HintWindowClass(const TTreeHintData& data);

    virtual void DoEditing(PLazyNode node, TColumnIndex column, bool& allowed);
    /// Throws `ELazyTreeError` when `OnCreateEditor` is set but gives no link.
    virtual std::shared_ptr<ITreeEditLink> DoCreateEditor(PLazyNode node, TColumnIndex column);
    virtual void BeginNodeEdit();
    virtual bool EndNodeEdit();
    virtual bool CancelNodeEdit();
    void PositionEditor() override;

private:
    friend class Animator;
    friend class AutoScroller;
    friend class CheckPress;
    friend class EditController;
    friend class HintController;
    friend class InputPart;
    friend class KeyInput;
    friend class KeyNavigator;
    friend class MouseInput;
    friend class MouseSelector;
    friend class RubberBand;
    friend class TLazyTreeHintWindow;
    friend class TypeAhead;
    friend class WheelPanner;

    void AbandonEditing() final;
    void DismissHint() final;
    void AnimateToggle(PLazyNode node, uint32_t height) final;

    uint32_t animation_duration_ = 200;
    TTreeIncrementalSearch incremental_search_ = isNone;
    std::unique_ptr<TreeInput> input_;

    // ==== Drags, the clipboard and accessibility (base_lazy_tree_transfer.cpp) ====
public:
    // ---- Formats and the clipboard ----

    /// The formats that this tree offers; all that its class can render while the list is empty.
    TClipboardFormats& ClipboardFormats() { return clipboard_formats_; }
    const TClipboardFormats& ClipboardFormats() const { return clipboard_formats_; }
    void SetClipboardFormats(std::vector<std::string> descriptions);

    /// Both only mark the selected nodes, which are read when someone pastes.
    virtual void CopySelectionToClipboard();
    virtual void CutSelectionToClipboard();
    /// At the focused node. Nodes that were cut in this process are moved.
    virtual bool PasteClipboard();
    /// Ends a pending cut or copy.
    void ClearCutCopyMarks();
    /// Copies the nodes out of the data or, with `optimized`, moves those that `source` has cut or is dragging.
    /// Throws `ELazyTreeError` for damaged nodes, and keeps those before them.
    bool InsertTransferredNodes(TBaseLazyTree* source, IDataObject& data, PLazyNode target, TTreeNodeAttachMode mode,
                                bool optimized);
    /// Null unless the data comes from a living tree of this process.
    virtual TBaseLazyTree* SourceTreeFromDataObject(IDataObject* data);

    TTreeNodeAttachMode DefaultPasteMode = amAddChildLast;
    TTreeGetUserClipboardFormatsEvent OnGetUserClipboardFormats;
    TTreeRenderOLEDataEvent OnRenderOLEData;

    // ---- Drags ----

    /// Unless `immediate`, the drag waits until the mouse is `threshold` pixels from the last press; the desktop's
    /// distance when that is negative.
    void BeginDrag(bool immediate, int threshold = -1);
    /// Whether a drag from this tree is pending or running.
    bool Dragging() const;
    ITreeDragManager& DragManager();
    /// Whether a drag that carries data is over the tree.
    bool IsOleDropTarget() const;
    PLazyNode DropTargetNode() const { return interaction_.DropTargetNode; }
    TDropMode LastDropMode() const { return interaction_.LastDropMode; }

    uint32_t AutoExpandDelay = 1000;
    /// An empty set allows all three.
    TDragOperations DragOperations{doCopy, doMove};
    TTreeDragType DragType = dtOLE;
    TTreeDragImageKind DragImageKind = diComplete;
    int DragWidth = 200;
    int DragHeight = 350;

    /// A local drag's targets see the drag object, if one is supplied, as its source.
    TreeEvent<std::unique_ptr<QObject>& /*drag_object*/> OnStartDrag;
    /// The target is null when nothing in this process took the drop.
    TreeEvent<QObject* /*target*/, TPoint> OnEndDrag;
    /// Without a handler, every drop is refused.
    TTreeDragOverEvent OnDragOver;
    TTreeDragDropEvent OnDragDrop;
    TTreeCreateDataObjectEvent OnCreateDataObject;
    TTreeCreateDragManagerEvent OnCreateDragManager;

    // ---- Accessibility ----

    /// Both are null until a screen reader has asked for the tree and a provider has answered.
    QAccessibleInterface* ClientAccessible() const;
    QAccessibleInterface* ItemAccessible() const;
    /// False, and nothing is written, when the record names no node.
    bool QueryItem(TreeItem& item);
    /// In client coordinates; nothing for a hidden node.
    std::optional<TRect> QueryItemRect(PLazyNode node, bool text_only);
    PLazyNode QueryRelatedItem(ItemRelation relation, PLazyNode node = nullptr);

protected:
    virtual TFormatEtcArray CollectClipboardFormats();
    /// From the nodes marked for the clipboard, or else from the selection.
    virtual TransferResult RenderDataForFormat(const TFormatEtc& format, TStgMedium& medium, bool for_clipboard);
    virtual TransferResult DoRenderOLEData(const TFormatEtc& format, TStgMedium& medium, bool for_clipboard);
    virtual void MarkNodesForCutCopy();

    /// Returns when the drag is over. `point`, in client coordinates, is the centre of its picture.
    virtual void PerformOleDrag(TPoint point);
    virtual void StartOleDragLoop(TDragOperations allowed, std::shared_ptr<IDataObject> data, TDropEffect& effect);
    void BuildNodeDragPicture(TPoint point, const IDataObject* data);
    virtual std::shared_ptr<ITreeDragManager> DoCreateDragManager();
    virtual std::shared_ptr<IDataObject> DoCreateDataObject();
    virtual std::unique_ptr<QObject> DoStartDrag();
    virtual void DoEndDrag(QObject* target, TPoint point);
    /// The button came up before a local drag began.
    virtual void DragCanceled();
    virtual void FinishLocalDrag();

    /// These four take points on the screen, and never throw.
    virtual TransferResult HandleOleDragEnter(IDataObject& data, TShiftState keys, TPoint point, TDropEffect& effect);
    virtual TransferResult HandleOleDragOver(QObject* source, TShiftState keys, TPoint point, TDropEffect& effect,
                                             TDragState state);
    virtual void HandleOleDragLeave();
    virtual TransferResult HandleOleDrop(IDataObject& data, TShiftState keys, TPoint point, TDropEffect& effect);
    virtual TDropEffect ChooseDropEffect(QObject* source, TShiftState shift, TDropEffect allowed, TPoint point);
    virtual void ExpandDropTargetNode();
    virtual bool DoDragOver(QObject* source, TShiftState shift, TDragState state, TPoint point, TDropMode mode,
                            TDropEffect& effect);
    virtual void DoDragDrop(QObject* source, IDataObject* data, const TFormatArray& formats, TShiftState shift,
                            TPoint point, TDropEffect& effect, TDropMode mode);

private:
    friend class AccessibilityBridge;
    friend class DragSource;
    friend class DropTracker;
    friend class NodeTransfer;
    friend class TTreeDataObject;
    friend class TTreeDragManager;

    /// Withdraws a pending cut or copy, whose nodes are about to go.
    void ReleaseClipboard();

    TClipboardFormats clipboard_formats_{*this};
    std::unique_ptr<NodeTransfer> transfer_;
    std::shared_ptr<ITreeDragManager> drag_manager_;
    std::unique_ptr<DragSource> drag_source_;
    std::unique_ptr<DropSite> drop_site_;
    std::unique_ptr<AccessibilityBridge> accessibility_;
};

}  // namespace reelpost::tree
