#include "tree/model/node_expander.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

namespace {

/// What a node loses whenever it is initialised anew.
constexpr TNodeStateFlags kPassingStates{nsCheckChanging, nsMarkedForCutCopy, nsBeingDeleted, nsHeightMeasured};

}  // namespace

void NodeExpander::InitializeNode(PLazyNode node) {
    node->States.Include(nsInitialized);
    TLazyNodeInitStates wanted;
    host_.DoInitNode(NullIfRoot(node->Parent), node, wanted);

    if (wanted.Has(ivsDisabled)) node->States.Include(nsDisabled);
    if (wanted.Has(ivsHasChildren)) node->States.Include(nsHasChildren);
    if (wanted.Has(ivsSelected)) host_.AddNodesToSelection({node}, /*force_insert=*/false);
    if (wanted.Has(ivsMultiline)) node->States.Include(nsMultiline);

    if (wanted.Has(ivsExpanded) == node->States.Has(nsExpanded)) return;
    if (wanted.Has(ivsExpanded)) return ToggleExpansion(node);
    if (node->States.Has(nsHasChildren)) host_.InitNodeChildren(node);
}

void NodeExpander::InitNodeChildren(PLazyNode node) {
    if (!IsRow(node) || !node->States.Has(nsHasChildren)) return;
    uint32_t count = node->ChildCount;
    host_.DoInitChildren(node, count);
    ChangeChildCount(node, count);
    if (count == 0 && node->ChildCount == 0) node->States.Exclude(nsHasChildren);
}

void NodeExpander::EnsureNodeInitialized(PLazyNode node, bool recursive) {
    Initialized(node);
    if (recursive) EnsureChildrenInitialized(node, true);
}

void NodeExpander::EnsureChildrenInitialized(PLazyNode node, bool recursive) {
    node = RootIfNull(node);
    EnsureChildRecords(node);
    for (PLazyNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
        EnsureNodeInitialized(child, recursive);
    }
}

void NodeExpander::ReinitializeNode(PLazyNode node, bool recursive) {
    if (IsRow(node)) {
        node->States -= kPassingStates;
        host_.InitializeNode(node);
    }
    if (recursive) host_.ReinitializeChildren(node, true);
}

void NodeExpander::ReinitializeChildren(PLazyNode node, bool recursive) {
    node = RootIfNull(node);
    host_.InitNodeChildren(node);
    for (PLazyNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
        host_.ReinitializeNode(child, recursive);
    }
}

void NodeExpander::ResetNodeToUninitialized(PLazyNode node) {
    host_.AbortEditing();
    if (!IsRow(node)) return host_.DeleteAllNodes();
    host_.DoResetNode(node);
    model_.store.RemoveChildren(node, /*reset_has_children=*/false);
    node->States -= kPassingStates + TNodeStateFlags{nsInitialized};
    // A read-only tree has kept the children.
    if (node->ChildCount == 0) node->States -= {nsExpanded, nsHasChildren};
    host_.RepaintNode(node);
}

void NodeExpander::ChangeChildCount(PLazyNode node, uint32_t count) {
    node = RootIfNull(node);
    if (HasOption(toReadOnly) || count == node->ChildCount) return;
    if (count == 0) return model_.store.RemoveChildren(node, /*reset_has_children=*/false);

    model_.cache.Stop();
    if (count > node->ChildCount) AddChildren(node, count - node->ChildCount);
    for (uint32_t surplus = node->ChildCount; surplus > count; --surplus) {
        model_.store.RemoveNode(node->LastChild, /*reindex=*/true);
    }
    if (!Updating()) {
        host_.RequestCacheValidation();
        host_.UpdateBothScrollBars(true);
        host_.InvalidateClient();
    }
    // Also when the count shrank.
    host_.ScheduleStructureChange(NullIfRoot(node), crChildAdded);
}

void NodeExpander::AddChildren(PLazyNode node, uint32_t count) {
    model_.store.AppendChildren(node, count);
    if (Updating() || !HasOption(toAutoSort)) return;
    const SortOrder order = host_.HeaderSortOrder();
    if (order.column >= kNoColumn) host_.SortChildren(node, order.column, order.direction, /*do_init=*/true);
}

uint32_t NodeExpander::RootNodeCount() const {
    return InState(tsNeedRootCountUpdate) ? loaded_root_count_ : Root()->ChildCount;
}

void NodeExpander::SetRootNodeCount(uint32_t count) {
    if (host_.IsLoading()) {
        loaded_root_count_ = count;
        return host_.DoStateChange({tsNeedRootCountUpdate}, {});
    }
    if (count == Root()->ChildCount) return;
    const auto update = model_.notifier.UpdateScope();
    ChangeChildCount(Root(), count);
}

void NodeExpander::ApplyLoadedRootNodeCount() {
    host_.DoStateChange({}, {tsNeedRootCountUpdate});
    SetRootNodeCount(loaded_root_count_);
}

void NodeExpander::ToggleExpansion(PLazyNode node) {
    if (!IsRow(node) || node->States.HasAny({nsToggling, nsBeingDeleted})) return;
    const NodeWatch alive(model_.store, node);
    node->States.Include(nsToggling);
    const ScopeExit toggled([&] {
        if (alive) node->States.Exclude(nsToggling);
    });
    const int offset = host_.ScrollOffsets().Y;
    const bool allowed = node->States.Has(nsExpanded) ? Collapse(node) : Expand(node);
    if (allowed && !Updating()) ShowToggled(node, offset);
}

bool NodeExpander::Animates() const { return !Updating() && HasOption(toAnimatedToggle) && !InState(tsPainting); }

bool NodeExpander::Collapse(PLazyNode node) {
    const NodeWatch alive(model_.store, node);
    if (!host_.DoCollapsing(node) || !alive) return false;
    if (Animates() && !InState(tsCollapsing)) host_.AnimateToggle(node, node->TotalHeight - node->NodeHeight);
    model_.store.SetExpanded(node, false);
    host_.DoCollapsed(node);
    if (alive && HasOption(toAutoFreeOnCollapse)) model_.store.RemoveChildren(node, /*reset_has_children=*/false);
    return bool{alive};
}

bool NodeExpander::Expand(PLazyNode node) {
    const NodeWatch alive(model_.store, node);
    if (!host_.DoExpanding(node) || !alive) return false;
    EnsureChildRecords(Initialized(node));
    if (node->ChildCount == 0) return true;
    if (Animates() && !InState(tsExpanding) && model_.walker.NextVisible(node, Init::kNo) != nullptr) {
        host_.AnimateToggle(node, ChildrenHeight(node));
    }
    model_.store.SetExpanded(node, true);
    host_.DoExpanded(node);
    return bool{alive};
}

void NodeExpander::ShowToggled(PLazyNode node, int offset_before) {
    host_.RequestCacheValidation();
    if (node->ChildCount == 0) {
        host_.RepaintNode(node);
        return;
    }
    host_.UpdateBothScrollBars(true);
    // A node that opens because painting initialised it must not move the rows that are being painted.
    if (HasOption(toAutoScrollOnExpand) && node->States.Has(nsExpanded) && !InState(tsPainting)) {
        if (int64_t{node->TotalHeight} > host_.ViewHeight()) {
            host_.MakeTopNode(node);
        } else {
            host_.ScrollNodeIntoView(node->LastChild, HasOption(toCenterScrollIntoView), /*horizontally=*/false);
        }
    }
    host_.ScrollOffsets().Y == offset_before ? host_.InvalidateFromNodeDown(node) : host_.InvalidateClient();
}

void NodeExpander::ExpandAll(PLazyNode node) {
    if (Root()->ChildCount == 0) return;
    const auto expanding = model_.notifier.StateScope(tsExpanding);
    const auto update = model_.notifier.UpdateScope();
    PLazyNode end = NodeAfterSubtree(node);
    PLazyNode run = Initialized(IsRow(node) ? node : Root()->FirstChild);
    for (; run != end && run != nullptr; run = model_.walker.Next(run, Init::kYes)) {
        if (!run->States.Has(nsExpanded)) ToggleExpansion(run);
    }
}

void NodeExpander::CollapseAll(PLazyNode node) {
    if (Root()->ChildCount == 0) return;
    const auto collapsing = model_.notifier.StateScope(tsCollapsing);
    const auto update = model_.notifier.UpdateScope();
    const auto collapse = [this](PLazyNode run) {
        if (IsRow(run) && run->States.HasAll({nsExpanded, nsHasChildren})) ToggleExpansion(run);
    };
    PLazyNode run = model_.walker.LastVisible(node, Init::kNo);
    for (; run != node && run != nullptr; run = model_.walker.Previous(run, Init::kNo)) collapse(run);
    collapse(node);
}

uint32_t NodeExpander::NodeHeightOf(PLazyNode node) {
    if (!IsRow(node)) return 0;
    if (HasOption(toVariableNodeHeight) && !Initialized(node)->States.Has(nsHeightMeasured)) {
        host_.MeasureOnOwnCanvas(node);
    }
    return node->NodeHeight;
}

void NodeExpander::ChangeNodeHeight(PLazyNode node, uint32_t height) {
    height = std::min<uint32_t>(height, UINT16_MAX);
    if (!IsRow(node) || height == node->NodeHeight || HasOption(toReadOnly)) return;
    model_.store.SetHeight(node, height);
    host_.PositionEditor();
    if (Updating() || !IsFullyVisible(node)) return;
    host_.RequestCacheValidation();
    host_.InvalidateFromNodeDown(node);
    host_.UpdateBothScrollBars(true);
}

void NodeExpander::SetDefaultNodeHeight(uint32_t height) {
    if (height == 0) height = NodeStore::kStandardHeight;
    if (height == model_.store.DefaultNodeHeight()) return;
    host_.DoStateChange({tsNeedScale}, {});
    model_.store.StoreDefaultNodeHeight(height);
    if (Updating() || !host_.HandleAllocated() || host_.IsLoading()) return;
    host_.RequestCacheValidation();
    host_.UpdateBothScrollBars(true);
    host_.ScrollNodeIntoView(model_.focus.Node(), HasOption(toCenterScrollIntoView), /*horizontally=*/true);
    host_.InvalidateClient();
}

void NodeExpander::UpdateAllChildrenHiddenFlag(PLazyNode node) {
    const bool children_to_come = node->ChildCount == 0 && node->States.Has(nsHasChildren);
    node->States.Set(nsAllChildrenHidden, !children_to_come && VisibleFrom(node->FirstChild) == nullptr);
}

void NodeExpander::UpdateAllChildrenHiddenFlags() {
    for (PLazyNode node = Root()->FirstChild; node != nullptr; node = NextInDocument(node)) {
        host_.UpdateAllChildrenHiddenFlag(node);
    }
}

}  // namespace reelpost::tree
