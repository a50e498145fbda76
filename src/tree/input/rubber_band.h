#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// The rectangle that is drawn with the mouse to select what it touches. It is kept in the content's coordinates.
class RubberBand : public InputPart {
public:
    using InputPart::InputPart;

    void Arm(TPoint point, TShiftState keys);
    /// Follows the mouse, and starts selecting once the band is more than a slip of the hand.
    void Stretch(TPoint point);
    void Drop();

    /// Moves the loose corner. Answers whether the band differs from the one that was last applied.
    bool Update(TPoint point);
    /// Changes the nodes that the band has entered or left. Answers whether there were any.
    bool Apply();

private:
    TRect& Band() const { return tree_.interaction_.RubberBand; }
    TPoint ToContent(TPoint point) const;
    ColumnSpan HitSpan(PLazyNode node) const;
    void InvalidateBands() const;

    TRect previous_;
    bool toggles_ = false;
};

}  // namespace reelpost::tree
