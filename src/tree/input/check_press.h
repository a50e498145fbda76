#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// A check box that the mouse or the space bar holds down. Its state changes only on release.
class CheckPress : public InputPart {
public:
    using InputPart::InputPart;

    PLazyNode Node() const { return node_; }
    /// `pending` is the state that says which of the two holds it.
    void Press(PLazyNode node, TLazyTreeState pending);
    /// Does nothing unless `pending` is set. Without `apply` the box returns to what it was.
    void Release(TLazyTreeState pending, bool apply);
    void Cancel();
    void ForgetNode(PLazyNode node) {
        if (node_ == node) node_ = nullptr;
    }

private:
    PLazyNode node_ = nullptr;
    TCheckState new_state_ = csUncheckedNormal;
};

}  // namespace reelpost::tree
