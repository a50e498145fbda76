#pragma once

#include "platform/base/scope_exit.h"
#include "tree/model/model_part.h"

namespace reelpost::tree {

/// The tree's states, its update brackets, and the two notifications that can be delayed or held back.
class ChangeNotifier : public ModelPart {
public:
    using ModelPart::ModelPart;

    TLazyTreeStates States() const { return states_; }
    bool WouldChange(TLazyTreeStates enter, TLazyTreeStates leave) const {
        return !states_.HasAll(enter) || states_.HasAny(leave);
    }
    void ChangeStates(TLazyTreeStates enter, TLazyTreeStates leave) { states_ = states_ + enter - leave; }
    /// Is in `state` until the scope ends, and afterwards too if it was before.
    auto StateScope(TLazyTreeState state) {
        const bool was_set = states_.Has(state);
        host_.DoStateChange({state}, {});
        return ScopeExit([=, this] {
            if (!was_set) host_.DoStateChange({}, {state});
        });
    }

    int UpdateCount() const { return update_count_; }
    void BeginUpdate();
    void EndUpdate();
    auto UpdateScope() {
        BeginUpdate();
        return ScopeExit([this] { EndUpdate(); });
    }
    /// Holds back painting and notifications like an update, but unannounced, and leaves the tidying to the caller.
    auto QuietScope() {
        ++update_count_;
        return ScopeExit([this] { EndQuiet(); });
    }

    void MarkChangePending(bool is_structure_change, PLazyNode node, TChangeReason reason);
    void ScheduleChange(PLazyNode node);
    void ScheduleStructureChange(PLazyNode node, TChangeReason reason);
    /// Sets off what was scheduled within a quiet scope.
    void ReschedulePending();
    void DeliverChange() { host_.DoChange(changed_node_); }
    void DeliverStructureChange() { host_.DoStructureChange(structure_node_, structure_reason_); }
    void ClearPendingChange();
    void ClearPendingStructureChange();
    void ForgetNode(PLazyNode node);

    uint32_t ChangeDelay = 0;

private:
    void EndQuiet();
    void FinishUpdate(bool auto_sort);
    /// Answers whether the notification is due now. If not, the timer or the end of the update delivers it.
    bool DueNow(TreeTimer timer);

    TLazyTreeStates states_;
    int update_count_ = 0;
    PLazyNode changed_node_ = nullptr;
    PLazyNode structure_node_ = nullptr;
    TChangeReason structure_reason_ = crIgnore;
};

}  // namespace reelpost::tree
