#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// Paces animations, and slides the rows below a node that is expanded or collapsed.
class Animator : public InputPart {
public:
    using InputPart::InputPart;

    /// Blocks until it is over. The callback may destroy the tree.
    void Run(int steps, int duration, const AnimationCallback& callback);
    void AnimateToggle(PLazyNode node, uint32_t height);

private:
    QPixmap EmptyRows(const TRect& area) const;
};

}  // namespace reelpost::tree
