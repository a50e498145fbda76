#include "tree/model/row_position_cache.h"

#include "tree/model/tree_model.h"
#include "tree/model/worker_thread.h"

namespace reelpost::tree {

RowPositionCache::RowPositionCache(TreeModel& model, TreeHost& host, std::function<void()> wake)
    : ModelPart(model, host), worker_(AcquireWorkerThread()), wake_(std::move(wake)) {}

RowPositionCache::~RowPositionCache() { Discard(); }

void RowPositionCache::Discard() {
    if (std::exchange(phase_, Phase::kIdle) == Phase::kBuilding) {
        stop_ = true;
        worker_->RemoveWaitingTree(*this);
    }
    entries_.clear();
}

void RowPositionCache::Invalidate() {
    constexpr TLazyTreeStates kEnter{tsValidationNeeded}, kLeave{tsUseCache, tsValidating};
    if (model_.notifier.WouldChange(kEnter, kLeave)) host_.DoStateChange(kEnter, kLeave);
    // Last, since a handler of the state change may have asked for another validation, or for the rows.
    Discard();
    ++changes_;
}

void RowPositionCache::Stop() {
    if (phase_ == Phase::kIdle && !InState(tsUseCache)) return;
    host_.DoStateChange({tsStopValidation}, {tsUseCache});
    Invalidate();
}

void RowPositionCache::Request() {
    Stop();
    if (!InState(tsValidationNeeded) || host_.IsDestroying()) return;
    if (InState(tsStopValidation)) host_.DoStateChange({}, {tsStopValidation});
    if (model_.store.VisibleCount() <= kRowsPerEntry) return;
    if (!HasOption(toVariableNodeHeight)) return StartBuilding();
    Discard();
    phase_ = Phase::kMeasuring;
    next_to_measure_ = NextShown(Root());
    wake_();
}

// Measuring runs the application's code, so it cannot be left to the worker. Small portions keep the window alive.
void RowPositionCache::MeasureSomeRows() {
    constexpr int kRowsPerPortion = 1000;
    const uint32_t height_before = Root()->TotalHeight;
    PLazyNode node = next_to_measure_;
    phase_ = Phase::kIdle;
    {
        const auto quiet = model_.notifier.QuietScope();
        for (int measured = 0; node != nullptr && measured < kRowsPerPortion;) {
            const NodeWatch alive(model_.store, node);
            measured += !node->States.Has(nsHeightMeasured);
            model_.expander.NodeHeightOf(node);
            node = NextShown(alive ? node : Root());
        }
        // Before the scope ends: whatever changes the tree from then on also discards this.
        Discard();
        phase_ = Phase::kMeasuring;
        next_to_measure_ = node;
        node != nullptr ? wake_() : StartBuilding();
    }
    if (Root()->TotalHeight != height_before) {
        host_.UpdateBothScrollBars(true);
        host_.InvalidateClient();
    }
    model_.notifier.ReschedulePending();
}

void RowPositionCache::StartBuilding() {
    Discard();
    building_.clear();
    building_.reserve(EntryCount());
    stop_ = finished_ = false;
    worker_->AddWaitingTree(*this);
    phase_ = Phase::kBuilding;
}

void RowPositionCache::ValidatePositionCache() {
    wake_();
    uint32_t top = 0, row = 0;
    for (PLazyNode node = NextShown(Root()); node != nullptr; node = NextShown(node), ++row) {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (row % kRowsPerEntry == 0) {
            // Nothing on this thread may throw, so it keeps to the room that was reserved.
            if (building_.size() == building_.capacity()) break;
            building_.push_back({NodeLink(node), top});
        }
        top += node->NodeHeight;
    }
    finished_ = true;
    wake_();
}

void RowPositionCache::Proceed() {
    if (phase_ == Phase::kMeasuring) return MeasureSomeRows();
    if (phase_ == Phase::kBuilding && !InState(tsValidating)) host_.DoStateChange({tsValidating}, {tsUseCache});
    if (phase_ != Phase::kBuilding || !finished_) return;
    Discard();
    entries_.swap(building_);
    host_.DoStateChange({tsUseCache}, {tsStopValidation, tsValidating, tsValidationNeeded});
    if (HasOption(toVariableNodeHeight)) host_.UpdateBothScrollBars(true);
}

uint32_t RowPositionCache::EntryCount() const {
    const uint32_t rows = model_.store.VisibleCount();
    return rows < 2 ? 0 : (rows - 1) / kRowsPerEntry + 1;
}

RowPositionCache::Entry RowPositionCache::EntryBefore(TCache::const_iterator position) const {
    if (position == entries_.begin()) return {NextShown(Root()), 0};
    return {std::prev(position)->Node, std::prev(position)->Top};
}

RowPositionCache::Entry RowPositionCache::FindEntry(int64_t y) const {
    return EntryBefore(
        std::ranges::partition_point(entries_, [y](const StoredEntry& entry) { return entry.Top <= y; }));
}

RowPositionCache::Entry RowPositionCache::FindEntry(PLazyNode node) const {
    return EntryBefore(std::ranges::partition_point(
        entries_, [node](const StoredEntry& entry) { return CompareDocumentOrder(entry.Node, node) <= 0; }));
}

RowPositionCache::Entry RowPositionCache::SearchStart(int64_t y) const {
    int64_t top = int64_t{Root()->TotalHeight} - Root()->NodeHeight;
    if (!entries_.empty() || y <= top / 2) return FindEntry(y);
    // A jump to the end of a tree that was just filled comes before the worker is done.
    PLazyNode node = VisibleBackFrom(Root()->LastChild);
    while (node != nullptr && (top -= node->TotalHeight) > y) node = VisibleBackFrom(node->PrevSibling);
    return {node, static_cast<uint32_t>(top)};
}

RowPositionCache::Entry RowPositionCache::RowAt(int64_t y) {
    y = std::max<int64_t>(y, 0);
    const Entry start = SearchStart(y);
    int64_t top = start.Top;
    for (PLazyNode node = start.Node; node != nullptr;) {
        const bool visible = node->States.Has(nsVisible);
        if (visible && y < top + node->TotalHeight) {
            // Measuring may shrink the row, so that `y` lies beyond it after all.
            const uint32_t height = model_.expander.NodeHeightOf(node);
            if (y < top + height) return {node, static_cast<uint32_t>(top)};
            if (y < top + node->TotalHeight) {
                top += height;
                node = node->FirstChild;
                continue;
            }
        }
        if (visible) top += node->TotalHeight;
        node = NodeAfterSubtree(node);
    }
    return {};
}

}  // namespace reelpost::tree
