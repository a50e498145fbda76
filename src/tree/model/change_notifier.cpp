#include "tree/model/change_notifier.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

void ChangeNotifier::BeginUpdate() {
    if (!host_.IsDestroying()) {
        host_.DoUpdating(update_count_ == 0 ? usBegin : usUpdate);
        if (update_count_ == 0) host_.SwitchRedraw(true);
    }
    ++update_count_;
    host_.DoStateChange({tsUpdating}, {});
}

void ChangeNotifier::EndUpdate() {
    if (update_count_ > 0) --update_count_;
    if (host_.IsDestroying()) return;
    if (update_count_ == 0 && states_.Has(tsUpdating)) FinishUpdate(HasOption(toAutoSort));
    host_.DoUpdating(update_count_ == 0 ? usEnd : usUpdate);
}

void ChangeNotifier::EndQuiet() {
    if (update_count_ > 0) --update_count_;
    // A handler's own update could not finish within the scope. Sorting now would only call that handler again.
    if (update_count_ == 0 && states_.Has(tsUpdating) && !host_.IsDestroying()) FinishUpdate(/*auto_sort=*/false);
}

void ChangeNotifier::FinishUpdate(bool auto_sort) {
    const ScopeExit redraw([this] {
        host_.SwitchRedraw(false);
        host_.InvalidateClient();
    });
    if (states_.Has(tsUpdateHiddenChildrenNeeded)) {
        host_.UpdateAllChildrenHiddenFlags();
        host_.DoStateChange({}, {tsUpdateHiddenChildrenNeeded});
    }
    host_.DoStateChange({}, {tsUpdating});
    model_.selection.Pack();
    model_.cache.Invalidate();
    host_.RequestCacheValidation();
    host_.UpdateBothScrollBars(false);
    if (states_.Has(tsStructureChangePending)) DeliverStructureChange();
    if (states_.Has(tsChangePending)) DeliverChange();
    if (auto_sort) model_.sorter.SortTree(host_.HeaderSortOrder(), /*do_init=*/true);
}

void ChangeNotifier::MarkChangePending(bool is_structure_change, PLazyNode node, TChangeReason reason) {
    const TLazyTreeState pending = is_structure_change ? tsStructureChangePending : tsChangePending;
    if (states_.Has(pending)) {
        host_.StopTreeTimer(is_structure_change ? kStructureChangeTimer : kChangeTimer);
    } else {
        host_.DoStateChange({pending}, {});
    }
    (is_structure_change ? structure_node_ : changed_node_) = node;
    if (is_structure_change && reason != crIgnore)
        structure_reason_ = structure_reason_ == crIgnore ? reason : crAccumulated;
}

bool ChangeNotifier::DueNow(TreeTimer timer) {
    if (update_count_ > 0) return false;
    if (ChangeDelay == 0 || states_.Has(tsSynchMode)) return true;
    host_.StartTreeTimer(timer, std::min<uint32_t>(ChangeDelay, INT32_MAX));
    return false;
}

void ChangeNotifier::ScheduleChange(PLazyNode node) {
    host_.MarkChangePending(false, node, crIgnore);
    if (DueNow(kChangeTimer)) host_.DoChange(node);
}

void ChangeNotifier::ScheduleStructureChange(PLazyNode node, TChangeReason reason) {
    host_.MarkChangePending(true, node, reason);
    if (DueNow(kStructureChangeTimer)) host_.DoStructureChange(node, reason);
}

void ChangeNotifier::ReschedulePending() {
    if (states_.Has(tsStructureChangePending) && DueNow(kStructureChangeTimer)) DeliverStructureChange();
    if (states_.Has(tsChangePending) && DueNow(kChangeTimer)) DeliverChange();
}

void ChangeNotifier::ClearPendingChange() {
    host_.StopTreeTimer(kChangeTimer);
    changed_node_ = nullptr;
    host_.DoStateChange({}, {tsChangePending});
}

void ChangeNotifier::ClearPendingStructureChange() {
    host_.StopTreeTimer(kStructureChangeTimer);
    structure_node_ = nullptr;
    structure_reason_ = crIgnore;
    host_.DoStateChange({}, {tsStructureChangePending});
}

void ChangeNotifier::ForgetNode(PLazyNode node) {
    if (changed_node_ == node) changed_node_ = nullptr;
    // Children go before their parents, so the notification climbs to the ancestor that survives.
    if (structure_node_ == node) structure_node_ = NullIfRoot(node->Parent);
}

}  // namespace reelpost::tree
