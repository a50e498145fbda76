#include "tree/input/input_part.h"

#include "tree/model/tree_model.h"

namespace reelpost::tree {

NodeWatch InputPart::Watch(PLazyNode node) const { return {tree_.model_->store, node}; }

bool InputPart::HeaderBusy() const { return tree_.Header().IsTrackingDivider() || Columns().Mouse.Down >= 0; }

void InputPart::SelectAtLevelOf(PLazyNode node) const { tree_.model_->selection.SetLevel(GetNodeLevel(node)); }

void InputPart::Reveal(PLazyNode node) const {
    tree_.ScrollNodeIntoView(node, HasOption(toCenterScrollIntoView), !HasOption(toDisableAutoscrollOnFocus));
}

ColumnSpan InputPart::SpannedBounds(PLazyNode node, TColumnIndex column) const {
    ColumnSpan bounds = Columns().ColumnBounds(column);
    if (column < 0 || !HasOption(toAutoSpanColumns) || Columns()[column].ReadsRightToLeft()) return bounds;
    for (TColumnIndex next = Columns().VisibleColumnAfter(column); next >= 0 && tree_.DoGetCellIsEmpty(node, next);
         next = Columns().VisibleColumnAfter(next)) {
        bounds.Right += Columns()[next].Width();
    }
    return bounds;
}

}  // namespace reelpost::tree
