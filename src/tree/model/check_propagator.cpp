#include "tree/model/check_propagator.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

namespace {

bool IsBox(PLazyNode node) { return node->CheckType == ctTriStateBox || node->CheckType == ctCheckBox; }

struct Tally {
    void Count(TCheckState state) {
        const bool is_checked = state == csCheckedNormal || state == csCheckedPressed;
        checked |= is_checked;
        mixed |= state == csMixedNormal;
        unchecked |= !is_checked;
    }

    /// `otherwise` is for when no box is checked or mixed.
    TCheckState Summary(TCheckState otherwise) const {
        if (mixed || (checked && unchecked)) return csMixedNormal;
        return checked ? csCheckedNormal : otherwise;
    }

    bool checked = false;
    bool mixed = false;
    bool unchecked = false;
};

}  // namespace

TCheckState CheckPropagator::NextCheckState(TNodeCheckType type, TCheckState state) {
    switch (type) {
        case ctTriStateBox:
        case ctCheckBox: return state == csCheckedNormal ? csUncheckedNormal : csCheckedNormal;
        case ctRadio: return csCheckedNormal;
        case ctPushButton: return csUncheckedNormal;
        default: return csMixedNormal;
    }
}

void CheckPropagator::SetNodeCheckState(PLazyNode node, TCheckState state) {
    if (!IsRow(node) || node->CheckState == state || node->States.Has(nsDisabled)) return;
    if (host_.DoChecking(node, state)) host_.ApplyCheckState(node, state);
}

bool CheckPropagator::ChangeCheckState(PLazyNode node, TCheckState state) {
    if (node->States.Has(nsCheckChanging)) return false;
    const NodeWatch alive(model_.store, node);
    node->States.Include(nsCheckChanging);
    ++depth_;
    const ScopeExit done([&] {
        if (alive) node->States.Exclude(nsCheckChanging);
        if (--depth_ == 0) host_.DoStateChange({}, {tsCheckPropagation});
    });
    model_.expander.Initialized(node);
    if (depth_ == 1) host_.DoStateChange({tsCheckPropagation}, {});

    if (node->CheckType == ctTriStateBox && HasOption(toAutoTristateTracking)) state = PassToChildren(node, state);
    if (node->CheckType == ctRadio && state == csCheckedNormal) UncheckRadioGroup(node);
    node->CheckState = state;

    model_.expander.Initialized(node->Parent);
    const bool accepted = !ParentFollows(node) || host_.UpdateParentCheckState(node, state);
    if (alive) host_.RepaintNode(node);
    return accepted && alive;
}

TCheckState CheckPropagator::PassToChildren(PLazyNode node, TCheckState state) {
    if (state != csCheckedNormal && state != csUncheckedNormal) return state;
    Tally tally;
    for (PLazyNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
        if (!IsBox(child)) continue;
        SetNodeCheckState(child, state);
        tally.Count(child->CheckState);
    }
    return tally.Summary(state);
}

void CheckPropagator::UncheckRadioGroup(PLazyNode node) {
    for (PLazyNode sibling = node->Parent->FirstChild; sibling != nullptr; sibling = sibling->NextSibling) {
        if (sibling->CheckType == ctRadio) sibling->CheckState = csUncheckedNormal;
    }
    host_.InvalidateClient();
}

bool CheckPropagator::ParentFollows(PLazyNode node) const {
    PLazyNode parent = node->Parent;
    return HasOption(toAutoTristateTracking) && IsBox(node) && IsRow(parent) && parent->CheckType == ctTriStateBox &&
           !parent->States.HasAny({nsCheckChanging, nsDisabled});
}

bool CheckPropagator::UpdateParentCheckState(PLazyNode node, TCheckState state) {
    PLazyNode parent = node->Parent;
    Tally tally;
    for (PLazyNode sibling = parent->FirstChild; sibling != nullptr; sibling = sibling->NextSibling) {
        if (IsBox(sibling)) tally.Count(sibling == node ? state : sibling->CheckState);
    }
    TCheckState parent_state = tally.Summary(csUncheckedNormal);
    // The parent's own change goes on to the grandparent.
    return host_.DoChecking(parent, parent_state) && host_.ApplyCheckState(parent, parent_state);
}

}  // namespace reelpost::tree
