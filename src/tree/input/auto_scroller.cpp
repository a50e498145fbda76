#include "tree/input/auto_scroller.h"

#include <QApplication>

#include "tree/input/tree_input.h"

namespace reelpost::tree {

namespace {

/// The directions in which the point lies outside the rectangle, whose edges all count as inside.
TAutoScrollDirections Beyond(const TRect& rect, TPoint point) {
    TAutoScrollDirections directions;
    directions.Set(sdLeft, point.X < rect.Left);
    directions.Set(sdRight, point.X > rect.Right);
    directions.Set(sdUp, point.Y < rect.Top);
    directions.Set(sdDown, point.Y > rect.Bottom);
    return directions;
}

}  // namespace

void AutoScroller::Wheel(TScrollBarKind kind, TShiftState shift, int notches) {
    const int lines = QApplication::wheelScrollLines();
    const bool pages = shift.Has(ssCtrl) || lines < 0;
    if (kind == sbHorizontal || shift.Has(ssShift) || !ContentIsTaller()) {
        const int notch =
            pages ? tree_.ClientWidth() - Columns().FixedAreaWidth() : lines * Columns().AverageColumnWidth();
        tree_.SetHorizontalOffset(tree_.HorizontalOffset() +
                                  notches * (tree_.UseRightToLeftAlignment() ? -notch : notch));
    } else {
        const int notch = pages ? tree_.ClientHeight() : lines * static_cast<int>(tree_.DefaultNodeHeight());
        tree_.SetVerticalOffset(tree_.VerticalOffset() + notches * notch);
    }
}

bool AutoScroller::Allowed() const {
    if (HeaderBusy()) return false;
    const bool dragging = InAny(kBandStates) || InState(tsLocalDragging) || tree_.IsOleDropTarget();
    return InAny(kPanningStates) || (HasOption(toAutoScroll) && dragging);
}

TAutoScrollDirections AutoScroller::OpenDirections() const {
    const TSize range = tree_.ScrollRange();
    TAutoScrollDirections open;
    open.Set(sdLeft, tree_.EffectiveHorizontalOffset() != 0);
    open.Set(sdRight, tree_.ClientWidth() + tree_.EffectiveHorizontalOffset() < range.Width);
    open.Set(sdUp, tree_.VerticalOffset() != 0);
    open.Set(sdDown, tree_.ClientHeight() - tree_.VerticalOffset() < range.Height);
    return open;
}

TAutoScrollDirections AutoScroller::DirectionsAt(TPoint point) {
    if (!tree_.AutoScrollAllowed()) return {};
    if (InAny(kPanningStates)) {
        return Beyond(TRect::At(input_.mouse.LastClickPosition, {}).Inflated(kDeadZone, kDeadZone), point);
    }
    const int edge = tree_.DefaultNodeHeight();
    const TAutoScrollDirections directions =
        Beyond(tree_.ClientRect().Inflated(-edge, -edge), point) & OpenDirections();
    if (directions.Empty()) near_edge_since_.reset();
    // Only what comes from elsewhere passes an edge without meaning to scroll.
    if (directions.Empty() || !tree_.ClientRect().Contains(point) || InAny(kBandStates)) return directions;
    if (!near_edge_since_) near_edge_since_ = Clock::now();
    const bool waited = Clock::now() - *near_edge_since_ >= std::chrono::milliseconds(tree_.AutoScrollDelay);
    return waited ? directions : TAutoScrollDirections{};
}

void AutoScroller::Check(TPoint point) {
    directions_ = tree_.GetAutoScrollDirections(point);
    if (InAny(kPanningStates)) return;
    if (directions_.Empty()) {
        if (InAny(kScrollStates)) Stop();
        return;
    }
    const bool outside = !tree_.ClientRect().Contains(point);
    if (InState(tsScrolling) || (InState(tsScrollPending) && !outside)) return;
    Enter({tsScrollPending});
    tree_.SetTimer(kScrollTimer, outside ? 0 : tree_.AutoScrollDelay);
}

void AutoScroller::Tick() {
    if (InState(tsScrollPending)) {
        CancelHint();
        tree_.SetTimer(kScrollTimer, tree_.AutoScrollInterval);
        tree_.DoStateChange({tsScrolling}, {tsScrollPending});
    }
    tree_.AutoScrollStep();
}

TPoint AutoScroller::StepAt(TPoint point) const {
    const TPoint from_start = input_.mouse.LastClickPosition - point;
    const bool panning = InAny(kPanningStates), inside = tree_.ClientRect().Contains(point);
    // `sign` is the way that the content moves.
    const auto step = [&](TAutoScrollDirection direction, int sign, int panned, int increment, int distance) {
        if (!directions_.Has(direction)) return 0;
        return panning ? panned - sign * kDeadZone : sign * increment * (inside ? 1 : std::max(distance, 1));
    };
    const int across = tree_.ScrollBarOptions().HorizontalIncrement;
    const int along = std::min<int>(tree_.ScrollBarOptions().VerticalIncrement, tree_.ClientHeight());
    const int dx = step(sdLeft, 1, from_start.X, across, -point.X) +
                   step(sdRight, -1, from_start.X, across, point.X - tree_.ClientWidth());
    const int dy = step(sdUp, 1, from_start.Y, along, -point.Y) +
                   step(sdDown, -1, from_start.Y, along, point.Y - tree_.ClientHeight());
    return {tree_.UseRightToLeftAlignment() ? -dx : dx, dy};
}

void AutoScroller::Step() {
    const TPoint point = tree_.ScreenToClient(CursorPosition());
    if (InAny(kBandStates + kPanningStates) || tree_.ClientRect().Contains(point)) {
        directions_ = directions_ & OpenDirections();
        const TPoint step = StepAt(point);
        if (step != TPoint{}) tree_.SetScrollOffsets(TPoint{tree_.HorizontalOffset(), tree_.VerticalOffset()} + step);
        if (InAny(kBandStates)) input_.band.Stretch(point);
    }
    if (directions_.Empty() && !InAny(kPanningStates)) Stop();
}

void AutoScroller::Stop() {
    tree_.KillTimer(kScrollTimer);
    directions_ = {};
    near_edge_since_.reset();
    Leave(kScrollStates);
}

}  // namespace reelpost::tree
