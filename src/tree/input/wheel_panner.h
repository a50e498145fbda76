#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// The middle button's mode: a mark where it was pressed, and a cursor that shows which way the content goes.
class WheelPanner : public InputPart {
public:
    using InputPart::InputPart;

    void Begin(TPoint point);
    void End();
    void UpdateCursor(TPoint point);

private:
    std::string MarkName() const;
    std::string CursorName(TPoint point) const;

    std::unique_ptr<QWidget> mark_;
    std::string cursor_name_;
};

}  // namespace reelpost::tree
