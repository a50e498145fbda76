#include "tree/model/selection_model.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

namespace {

uintptr_t EntryOf(PLazyNode node) { return reinterpret_cast<uintptr_t>(node); }

}  // namespace

void SelectionModel::ResetAnchor() {
    anchor_ = model_.focus.Node();
    level_ = kNoLevel;
}

void SelectionModel::ForgetNode(PLazyNode node) {
    if (anchor_ == node) anchor_ = nullptr;
    std::erase(temp_list_, node);
}

bool SelectionModel::Locate(PLazyNode node, int& index, int low_bound, int high_bound) const {
    const auto last =
        high_bound < 0 ? entries_.end() : entries_.begin() + std::min<size_t>(high_bound + 1, entries_.size());
    const auto first = entries_.begin() + std::clamp<ptrdiff_t>(low_bound, 0, last - entries_.begin());
    const auto place = std::lower_bound(first, last, EntryOf(node));
    index = place - entries_.begin();
    return place != last && *place == EntryOf(node);
}

bool SelectionModel::Lists(PLazyNode node) const { return std::ranges::binary_search(entries_, EntryOf(node)); }

bool SelectionModel::MayJoin(PLazyNode node) const {
    if (node->States.HasAny({nsSelected, nsDisabled})) return false;
    if (HasOption(toLevelSelectConstraint) && GetNodeLevel(node) != level_) return false;
    return !HasOption(toSiblingSelectConstraint) || node->Parent == anchor_->Parent;
}

bool SelectionModel::Insert(TNodeArray nodes, bool force) {
    std::erase_if(nodes, [](PLazyNode node) { return !IsRow(node); });
    if (nodes.empty()) return false;
    if (!force && HasOption(toLevelSelectConstraint) && level_ == kNoLevel) level_ = GetNodeLevel(nodes[0]);
    if (!force && HasOption(toSiblingSelectConstraint) && anchor_ == nullptr) anchor_ = nodes[0];

    std::vector<uintptr_t> added;
    for (PLazyNode node : nodes) {
        if (force ? Lists(node) : !MayJoin(node)) continue;
        node->States.Include(nsSelected);
        added.push_back(EntryOf(node));
    }
    std::ranges::sort(added);
    added.erase(std::unique(added.begin(), added.end()), added.end());

    // Merged from the back, so that each block of old entries moves once.
    const size_t old_size = entries_.size();
    entries_.resize(old_size + added.size());
    auto old_end = entries_.begin() + old_size, out = entries_.end();
    for (auto entry = added.rbegin(); entry != added.rend(); ++entry) {
        const auto block = std::upper_bound(entries_.begin(), old_end, *entry);
        out = std::move_backward(block, old_end, out);
        *--out = *entry;
        old_end = block;
    }
    return !added.empty();
}

void SelectionModel::MarkUnselected(PLazyNode node) {
    node->States.Exclude(nsSelected);
    int index = 0;
    if (!host_.LocateInSelection(node, index, -1, -1)) return;
    entries_[index] |= kMark;
    ++marked_count_;
}

void SelectionModel::Pack() {
    if (marked_count_ == 0) return;
    std::erase_if(entries_, [](uintptr_t entry) { return (entry & kMark) != 0; });
    marked_count_ = 0;
    if (entries_.empty()) host_.ResetSelectionAnchor();
}

void SelectionModel::Reset() {
    for (uintptr_t entry : std::exchange(entries_, {})) {
        if ((entry & kMark) == 0) reinterpret_cast<PLazyNode>(entry)->States.Exclude(nsSelected);
    }
    marked_count_ = 0;
    host_.ResetSelectionAnchor();
    host_.DoStateChange({}, {tsClearPending});
}

void SelectionModel::Add(PLazyNode node) {
    if (!Insert({node}, /*force=*/false)) return;
    host_.RepaintNode(node);
    host_.ScheduleChange(node);
}

void SelectionModel::Add(TNodeArray nodes, bool force) {
    PLazyNode only = nodes.size() == 1 ? nodes[0] : nullptr;
    if (!Insert(std::move(nodes), force)) return;
    if (only != nullptr) {
        host_.RepaintNode(only);
    } else {
        host_.InvalidateClient();
    }
    host_.ScheduleChange(only);
}

void SelectionModel::AddTempList(bool force) {
    // Taken out first: the change handler may gather nodes of its own.
    TNodeArray nodes = std::exchange(temp_list_, {});
    host_.ClearTempNodeList();
    host_.AddNodesToSelection(std::move(nodes), force);
}

void SelectionModel::Remove(PLazyNode node) {
    if (node == nullptr || !node->States.Has(nsSelected)) return;
    node->States.Exclude(nsSelected);
    int index = 0;
    if (host_.LocateInSelection(node, index, -1, -1)) entries_.erase(entries_.begin() + index);
    if (Count() == 0) host_.ResetSelectionAnchor();
    host_.ScheduleChange(node);
}

void SelectionModel::SetSelected(PLazyNode node, bool selected) {
    if (!IsRow(node) || node->States.Has(nsSelected) == selected) return;
    const NodeWatch alive(model_.store, node);
    if (selected) {
        if (!HasOption(toMultiSelect)) UnselectAll();
        if (!alive) return;
        if (Count() == 0) anchor_ = node;
        host_.AddNodeToSelection(node);
        model_.focus.StoreColumn(host_.VisibleFocusColumn(model_.focus.Column()));
        if (anchor_ == nullptr) anchor_ = alive.Get();
    } else {
        host_.RemoveNodeFromSelection(node);
    }
    if (alive && IsFullyVisible(node)) host_.RepaintNode(node);
}

void SelectionModel::InvalidateSelectedRows() {
    const int offset = host_.ScrollOffsets().Y;
    const RowPositionCache::Entry first = model_.cache.RowAt(-offset);
    int top = first.Top + offset, remaining = Count();
    for (PLazyNode node = first.Node; node != nullptr && remaining > 0 && top < host_.ViewHeight();
         node = NextShown(node)) {
        if (node->States.Has(nsSelected)) {
            host_.InvalidateRows(top, top + node->NodeHeight);
            --remaining;
        }
        top += node->NodeHeight;
    }
}

void SelectionModel::UnselectAll() {
    if (Count() == 0 || host_.IsDestroying()) return;
    if (!Updating() && host_.HandleAllocated()) InvalidateSelectedRows();
    host_.ResetSelectionList();
    host_.ScheduleChange(nullptr);
}

void SelectionModel::SelectAll(bool visible_only) {
    if (!HasOption(toMultiSelect)) return;
    const auto next = visible_only ? &NodeWalker::NextVisible : &NodeWalker::Next;
    host_.ClearTempNodeList();
    for (PLazyNode node = Root(); (node = (model_.walker.*next)(node, Init::kYes)) != nullptr;) {
        if (!node->States.Has(nsSelected)) host_.AppendToTempNodeList(node);
    }
    AddTempList(/*force=*/false);
    host_.InvalidateClient();
}

void SelectionModel::DeleteSelection() {
    if (Count() == 0 || HasOption(toReadOnly)) return;
    const auto update = model_.notifier.UpdateScope();
    bool undisturbed = false;
    const ScopeExit close_gaps([&] {
        if (undisturbed) return;
        for (PLazyNode node = Root(); node != nullptr; node = NextInDocument(node))
            NodeStore::Renumber(node->FirstChild, 0);
    });
    undisturbed = RemoveSelectedNodes();
}

bool SelectionModel::RemoveSelectedNodes() {
    bool undisturbed = true;
    for (TNodeArray nodes = model_.walker.Collect(nsSelected, /*topmost_only=*/true); !nodes.empty();) {
        PLazyNode node = nodes.back();
        nodes.pop_back();
        const uint32_t expected_count = Root()->TotalCount - node->TotalCount;
        // Siblings are renumbered once, by the removal of the first of them.
        model_.store.RemoveNode(node, /*reindex=*/nodes.empty() || nodes.back()->Parent != node->Parent);
        if (Root()->TotalCount >= expected_count) continue;
        // A handler has removed more, perhaps some of the nodes in hand.
        nodes = model_.walker.Collect(nsSelected, /*topmost_only=*/true);
        undisturbed = false;
    }
    return undisturbed;
}

SelectionModel::Range SelectionModel::ShownRange(PLazyNode start, PLazyNode end) {
    const auto shown = [this](PLazyNode node) {
        if (!IsRow(node) || !IsFullyVisible(node)) node = model_.walker.PreviousVisible(node, Init::kYes);
        return node != nullptr ? node : model_.walker.FirstVisibleChild(nullptr, Init::kYes);
    };
    Range range{shown(start), shown(end)};
    if (range.first == nullptr) return {};
    if (CompareDocumentOrder(range.first, range.last) > 0) std::swap(range.first, range.last);
    return range;
}

void SelectionModel::ForEachIn(Range range, const std::function<void(PLazyNode)>& visit) {
    for (PLazyNode node = range.first; node != nullptr; node = model_.walker.NextVisible(node, Init::kYes)) {
        visit(node);
        if (node == range.last) break;
    }
}

void SelectionModel::SelectRange(PLazyNode start, PLazyNode end, bool add_only) {
    host_.ClearTempNodeList();
    const Range range = ShownRange(start, end);
    const NodeWatch anchor(model_.store, anchor_);
    if (!add_only) host_.ResetSelectionList();
    ForEachIn(range, [this](PLazyNode node) { host_.AppendToTempNodeList(node); });
    AddTempList(/*force=*/false);
    if (anchor && anchor.Get()->States.Has(nsSelected)) anchor_ = anchor.Get();
}

void SelectionModel::ToggleRange(PLazyNode start, PLazyNode end) {
    const Range range = ShownRange(start, end);
    if (range.first == range.last) return;
    PLazyNode anchor = anchor_ != nullptr ? anchor_ : range.first;
    host_.ClearTempNodeList();
    ForEachIn(range, [&](PLazyNode node) {
        // The end that faces the anchor keeps its state.
        if (node == range.first && CompareDocumentOrder(node, anchor) >= 0) return;
        if (node == range.last && CompareDocumentOrder(node, anchor) <= 0) return;
        node->States.Has(nsSelected) ? host_.MarkUnselected(node) : host_.AppendToTempNodeList(node);
    });
    Pack();
    anchor_ = anchor;
    if (!anchor->States.Has(nsSelected)) host_.AppendToTempNodeList(anchor);
    AddTempList(/*force=*/false);
}

void SelectionModel::UnselectRange(PLazyNode start, PLazyNode end) {
    ForEachIn(ShownRange(start, end), [this](PLazyNode node) { host_.MarkUnselected(node); });
    Pack();
}

void SelectionModel::HandleClick(PLazyNode node, Click click) {
    if (click.shift) {
        if (!click.ctrl && anchor_ == nullptr) anchor_ = Root()->FirstChild;
        host_.SelectNodeRange(anchor_, node, /*add_only=*/click.ctrl);
        return host_.InvalidateClient();
    }
    const NodeWatch alive(model_.store, node);
    const bool selected = node->States.Has(nsSelected);
    if (!click.ctrl) {
        if (!selected) host_.AddNodeToSelection(node);
        anchor_ = alive.Get();
        return;
    }
    if (!HasOption(toSiblingSelectConstraint)) anchor_ = node;
    if (click.drag_pending) return host_.DoStateChange({tsToggleFocusedSelection}, {});
    if (!selected) return host_.AddNodeToSelection(node);
    host_.RemoveNodeFromSelection(node);
    if (alive) host_.RepaintNode(node);
}

}  // namespace reelpost::tree
