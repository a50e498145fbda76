#include "tree/transfer/drop_tracker.h"

#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/input/tree_input.h"
#include "tree/transfer/drag_manager.h"
#include "tree/transfer/drop_actions.h"

namespace reelpost::tree {

namespace {

/// The drag's source, which may be another program, only learns that nothing was taken.
TransferResult Shielded(TDropEffect& effect, auto handle) {
    try {
        return handle();
    } catch (...) {
        effect = {};
        return TransferResult::kUnexpected;
    }
}

std::optional<TDragOperation> OperationFor(TShiftState shift) {
    if (shift.Has(ssCtrl)) return shift.Has(ssShift) ? doLink : doCopy;
    if (shift.Has(ssShift)) return doMove;
    return shift.Has(ssAlt) ? std::optional(doLink) : std::nullopt;
}

}  // namespace

TDropEffect DropTracker::ChooseEffect(const QObject* source, TShiftState shift, TDropEffect allowed) const {
    if (const auto asked = OperationFor(shift); asked && allowed.Has(*asked)) return {*asked};
    const TDragOperation usual = source == &tree_ ? doMove : doCopy;
    return allowed.Has(usual) ? TDropEffect{usual} : allowed;
}

TShiftState DropTracker::ShiftOf(TShiftState keys) const {
    if (tree_.States().Has(tsLeftButtonDown)) keys.Include(ssLeft);
    if (tree_.States().Has(tsMiddleButtonDown)) keys.Include(ssMiddle);
    if (tree_.States().Has(tsRightButtonDown)) keys.Include(ssRight);
    return keys;
}

bool DropTracker::Negotiate(QObject* source, TShiftState keys, TDragState state, TPoint client, TDropEffect& effect) {
    effect = tree_.ChooseDropEffect(source, ShiftOf(keys), effect, client);
    const bool accepted = tree_.DoDragOver(source, ShiftOf(keys), state, client, tree_.LastDropMode(), effect);
    if (!accepted) effect = {};
    return accepted;
}

TransferResult DropTracker::Enter(TShiftState keys, TPoint point, TDropEffect& effect) {
    return Shielded(effect, [&] {
        // The wait before scrolling starts afresh.
        tree_.input_->scroller.Stop();
        const TPoint client = tree_.ScreenToClient(point);
        if (Negotiate(tree_.DragManager().SourceTree(), keys, dsDragEnter, client, effect)) {
            const TTreeHitInfo hit = tree_.HitTestAt(client);
            tree_.interaction_.LastDropMode = hit.HitParts.Has(hpOnLabel) ? dmOnNode : SideOf(hit.HitNode, client);
            SetTarget(hit.HitNode);
        }
        return TransferResult::kOk;
    });
}

TransferResult DropTracker::Over(QObject* source, TShiftState keys, TPoint point, TDropEffect& effect,
                                 TDragState state) {
    return Shielded(effect, [&] {
        const TPoint client = tree_.ScreenToClient(point);
        const bool scrolled = ScrollNearEdge(client);
        TrackTarget(client);
        Negotiate(source, keys, state, client, effect);
        if (scrolled) effect.Include(doScroll);
        return TransferResult::kOk;
    });
}

bool DropTracker::ScrollNearEdge(TPoint client) {
    const TAutoScrollDirections directions = tree_.GetAutoScrollDirections(client);
    const int across = tree_.ScrollBarOptions().HorizontalIncrement * (tree_.UseRightToLeftAlignment() ? -1 : 1);
    const int down = std::min<int>(tree_.ScrollBarOptions().VerticalIncrement, tree_.ClientHeight());
    const TPoint step{across * (directions.Has(sdLeft) - directions.Has(sdRight)),
                      down * (directions.Has(sdUp) - directions.Has(sdDown))};
    return step != TPoint{} && tree_.SetScrollOffsets(TPoint{tree_.HorizontalOffset(), tree_.VerticalOffset()} + step);
}

TDropMode DropTracker::SideOf(PLazyNode node, TPoint client) const {
    if (node == nullptr) return dmNowhere;
    const TRect row = tree_.GetCellRect(node, kNoColumn, /*text_only=*/false);
    return client.Y < (row.Top + row.Bottom) / 2 ? dmAbove : dmBelow;
}

void DropTracker::TrackTarget(TPoint client) {
    const TTreeHitInfo hit = tree_.HitTestAt(client);
    const bool on_content = hit.HitParts.HasAny({hpOnLabel, hpOnNormalImage, hpOnStateImage});
    const bool counts = !tree_.HasOption(toReportMode) || (on_content && hit.HitColumn == tree_.Header().MainColumn());
    PLazyNode node = counts ? hit.HitNode : nullptr;
    const TDropMode mode =
        node != nullptr && (on_content || !tree_.HasOption(toShowDropmark)) ? dmOnNode : SideOf(node, client);
    if (std::exchange(tree_.interaction_.LastDropMode, mode) != mode || node != tree_.DropTargetNode()) SetTarget(node);
}

void DropTracker::SetTarget(PLazyNode node) {
    tree_.RepaintDropTarget();
    tree_.StopTreeTimer(kExpandTimer);
    tree_.interaction_.DropTargetNode = node;
    if (node == nullptr) return;
    // Only the focused column shows the highlight.
    if (tree_.FocusedColumn() < 0) tree_.StoreFocusedColumn(tree_.Header().MainColumn());
    tree_.RepaintDropTarget();
    if (tree_.HasOption(toAutoDropExpand) && node->States.Has(nsHasChildren)) {
        tree_.SetTimer(kExpandTimer, tree_.AutoExpandDelay);
    }
}

void DropTracker::ExpandTarget() {
    tree_.StopTreeTimer(kExpandTimer);
    PLazyNode node = tree_.DropTargetNode();
    if (node != nullptr && node->States.Has(nsHasChildren) && !node->States.Has(nsExpanded))
        tree_.ToggleExpansion(node);
}

void DropTracker::StopTimers() {
    tree_.StopTreeTimer(kExpandTimer);
    tree_.input_->scroller.Stop();
}

void DropTracker::Leave() {
    TDropEffect effect;
    Shielded(effect, [&] {
        SetTarget(nullptr);
        tree_.DoDragOver(nullptr, {}, dsDragLeave, {}, tree_.LastDropMode(), effect);
        return TransferResult::kOk;
    });
}

TransferResult DropTracker::Drop(IDataObject& data, TShiftState keys, TPoint point, TDropEffect& effect) {
    return Shielded(effect, [&] {
        const ScopeExit forget([this] { SetTarget(nullptr); });
        StopTimers();
        TBaseLazyTree* source = tree_.DragManager().SourceTree();
        const TransferResult over = tree_.HandleOleDragOver(source, keys, point, effect, dsDragMove);
        effect.Exclude(doScroll);
        if (over != TransferResult::kOk || effect.Empty()) return TransferResult::kFailed;
        // The handler may take long, with a dialog for one.
        tree_.StopTreeTimer(kExpandTimer);
        TFormatArray formats;
        for (const TFormatEtc& offer : data.OfferedFormats()) formats.push_back(offer.Format);
        tree_.DoDragDrop(source, &data, formats, ShiftOf(keys), tree_.ScreenToClient(point), effect,
                         tree_.LastDropMode());
        return TransferResult::kOk;
    });
}

TDropEffect DropTracker::LocalOver(QObject* source, TShiftState keys, TPoint point, TDragState state) {
    if (state == dsDragEnter) tree_.DoStateChange({tsLocalDragging});
    if (state == dsDragLeave) tree_.DoStateChange({}, {tsLocalDragging});
    if (state == dsDragMove) tree_.CheckAutoScroll(tree_.ScreenToClient(point));
    local_effect_ = {doCopy, doMove};
    tree_.HandleOleDragOver(source, keys, point, local_effect_, state);
    if (state == dsDragLeave) {
        StopTimers();
        SetTarget(nullptr);
    }
    return local_effect_;
}

TDropEffect DropTracker::LocalDrop(QObject* source, TShiftState keys, TPoint point) {
    const ScopeExit forget([this] { SetTarget(nullptr); });
    StopTimers();
    tree_.DoStateChange({}, {tsLocalDragging});
    TDropEffect effect = local_effect_ & kAllOperations;
    if (effect.Empty()) return effect;
    tree_.DoDragDrop(source, nullptr, {}, ShiftOf(keys), tree_.ScreenToClient(point), effect, tree_.LastDropMode());
    return effect;
}

}  // namespace reelpost::tree
