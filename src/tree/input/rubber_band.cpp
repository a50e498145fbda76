#include "tree/input/rubber_band.h"

#include <QApplication>

#include "tree/input/tree_input.h"
#include "tree/view/cell_layout.h"

namespace reelpost::tree {

TPoint RubberBand::ToContent(TPoint point) const {
    return point + TPoint{tree_.EffectiveHorizontalOffset(), -tree_.VerticalOffset()};
}

void RubberBand::Arm(TPoint point, TShiftState keys) {
    Band() = TRect::At(ToContent(point), {});
    previous_ = {};
    toggles_ = keys.Has(ssCtrl);
    Enter({tsDrawSelPending});
}

void RubberBand::Drop() {
    if (!InAny(kBandStates)) return;
    Leave(kBandStates);
    tree_.Invalidate();
}

bool RubberBand::Update(TPoint point) {
    if (InState(tsDrawSelecting)) previous_ = Band();
    const TPoint corner = ToContent(point);
    const TRect area = tree_.FullAreaRect();
    Band().Right = std::clamp(corner.X, 0, area.Right);
    Band().Bottom = std::clamp(corner.Y, 0, area.Bottom);
    return Band() != previous_;
}

void RubberBand::Stretch(TPoint point) {
    if (!tree_.UpdateSelectionRect(point)) return;
    if (InState(tsDrawSelPending)) {
        const TRect band = Band().Normalized();
        if (std::max(band.Width(), band.Height()) <= QApplication::startDragDistance()) return;
        if (InState(tsClearPending)) {
            Leave({tsClearPending});
            tree_.UnselectAll();
        }
        tree_.DoStateChange({tsDrawSelecting}, {tsDrawSelPending});
        tree_.ChangeFocusedColumn(tree_.Header().MainColumn());
    }
    tree_.HandleRubberBand() ? tree_.Invalidate() : InvalidateBands();
}

void RubberBand::InvalidateBands() const {
    const TRect both = Band().Normalized().Inflated(1, 1).United(previous_.Normalized().Inflated(1, 1));
    tree_.InvalidateRect(both.Moved(-tree_.EffectiveHorizontalOffset(), tree_.VerticalOffset()));
}

ColumnSpan RubberBand::HitSpan(PLazyNode node) const {
    const TColumnIndex column = tree_.Header().MainColumn();
    TRect content = tree_.FullAreaRect();
    if (column >= 0) {
        const ColumnSpan cell = SpannedBounds(node, column);
        content = TRect{cell.Left, 0, cell.Right, 1}.Moved(tree_.EffectiveHorizontalOffset(), 0);
    }
    const CellLayout layout(tree_);
    const CellLayout::Flow flow = layout.FlowOf(column);
    const int start = layout.BandsOf(node, column).image;
    flow.bidi_mode == bdLeftToRight ? content.Left += start : content.Right -= start;
    // Content that keeps to the leading edge counts for the rest of its cell too.
    if (flow.alignment != MirroredFor(flow.bidi_mode, taLeftJustify)) {
        const int width = std::min(tree_.MeasureNodeWidth(node, column, nullptr), content.Width());
        content = CellLayout::Aligned(content, width, flow.alignment);
    }
    return {content.Left, content.Right};
}

bool RubberBand::Apply() {
    if (tree_.RootNodeCount() == 0 || !InState(tsDrawSelecting)) return false;
    const TRect before = previous_.Normalized(), now = Band().Normalized();
    const int first_y = before == TRect{} ? now.Top : std::min(before.Top, now.Top);
    const bool whole_rows = HasOption(toSimpleDrawSelection);

    TNodeArray added, removed;
    int top = 0;
    PLazyNode node = tree_.NodeAtPosition(0, first_y, /*relative=*/false, top);
    for (; node != nullptr && top < std::max(before.Bottom, now.Bottom); node = tree_.GetNextVisibleNode(node)) {
        tree_.EnsureNodeInitialized(node, /*recursive=*/false);
        const int bottom = top + tree_.NodeHeightOf(node);
        const ColumnSpan span = whole_rows ? ColumnSpan{} : HitSpan(node);
        const auto touches = [&](const TRect& band) {
            return top < band.Bottom && bottom > band.Top &&
                   (whole_rows || (span.Left <= band.Right && span.Right > band.Left));
        };
        if (touches(before) != touches(now)) {
            const bool selects = toggles_ ? !node->States.Has(nsSelected) : touches(now);
            (selects ? added : removed).push_back(node);
        }
        top = bottom;
    }
    if (added.empty() && removed.empty()) return false;

    for (PLazyNode left : removed) tree_.MarkUnselected(left);
    tree_.PackSelectionArray();
    const int count = tree_.SelectedCount();
    tree_.AddNodesToSelection(std::move(added), /*force_insert=*/false);
    // Adding reports the change itself.
    if (tree_.SelectedCount() == count) tree_.ScheduleChange(nullptr);
    return true;
}

}  // namespace reelpost::tree
