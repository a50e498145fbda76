#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// What a press, a release and a double click do to the node that they hit.
class MouseSelector : public InputPart {
public:
    using InputPart::InputPart;

    void Down(const TMouseMessage& message, const TTreeHitInfo& hit);
    void Up(const TMouseMessage& message, const TTreeHitInfo& hit);
    void DoubleClick(const TMouseMessage& message, const TTreeHitInfo& hit);

private:
    /// What a press means, worked out before it changes anything.
    struct Press {
        TColumnIndex column = kNoColumn;
        bool changes_column = false;
        bool changes_node = false;
        /// Shift and Ctrl. Alt makes the press miss its node, so that a rubber band can start anywhere.
        TShiftState keys;
        bool alt = false;
        bool on_label = false;
        /// Beside the label, where whole rows or cells are selected.
        bool on_cell = false;
        bool on_selected = false;
        bool may_drag = false;

        bool OnNode() const { return on_label || on_cell; }
    };

    Press Classify(const TMouseMessage& message, const TTreeHitInfo& hit);
    /// Answers false when a running edit refuses to end.
    bool EndEditing();
    bool ResetsSelection(const Press& press, const TTreeHitInfo& hit, TPoint point);
    void ResetSelection(PLazyNode keep);
    void FocusAndSelect(const Press& press, const NodeWatch& node);
    void SettlePendingSelection(const NodeWatch& node);
};

}  // namespace reelpost::tree
