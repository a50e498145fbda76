#include "tree/header/header_mouse.h"

#include <QMenu>

#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "tree/base_lazy_tree.h"
#include "tree/view/artwork.h"

namespace reelpost::tree {

namespace {

constexpr int kHoverDelay = 50;
constexpr int kDragThreshold = 5;
/// How far from a divider it can be grabbed: within its column, and beyond.
constexpr int kGrabInside = 2;
constexpr int kGrabOutside = 4;

}  // namespace

HeaderMouse::HeaderMouse(TTreeHeader& header) : header_(header), drag_image_(header.Tree()) {
    hover_timer_.setSingleShot(true);
    hover_timer_.setInterval(kHoverDelay);
    hover_timer_.callOnTimeout([this] { Guarded([&] { header_.HandleHeaderMessage({HeaderMessage::kHoverTimer}); }); });
}

bool HeaderMouse::Handle(const HeaderMessage& message) {
    const bool captured = state_ != State::kIdle;
    switch (message.kind) {
        case HeaderMessage::kCancel: return Cancel();
        case HeaderMessage::kHoverTimer: CheckHover(); return true;
        case HeaderMessage::kMouseLeave:
            inside_ = false;
            hover_timer_.start();
            return false;
        case HeaderMessage::kMouseMove: captured ? MoveCaptured(message.point) : Hover(message); return captured;
        case HeaderMessage::kButtonUp:
            if (message.button != mbLeft) return !captured && ReleaseOther(message);
            ReleaseLeft(message);
            return captured;
        default: break;
    }
    if (captured || !header_.PointInHeader(message.point)) return false;
    if (message.kind == HeaderMessage::kDoubleClick) {
        DoubleClick(message);
    } else if (message.button == mbLeft) {
        PressLeft(message);
    } else {
        Tree().DoHeaderMouseDown(message.button, message.shift, header_.ClientToHeader(message.point));
    }
    return state_ != State::kIdle;
}

bool HeaderMouse::FindDividerAt(TPoint point) {
    Marks().Track = kNoColumn;
    const bool reversed = Tree().UseRightToLeftAlignment();
    const int fixed_width = Columns().FixedAreaWidth();
    // Of dividers that lie on one another the outermost wins, so that a column of no width can be opened again.
    TColumnsArray columns = Columns().VisibleColumns();
    if (!reversed) std::ranges::reverse(columns);
    for (const TLazyTreeColumn* column : columns) {
        if (fixed_width > 0 && point.X <= fixed_width && !column->Has(coFixed)) continue;
        const TColumnIndex index = column->Index();
        const ColumnSpan bounds = Columns().ColumnBounds(index);
        const int beyond = reversed ? bounds.Left - point.X : point.X - bounds.Right;
        if (beyond < -kGrabInside || beyond > kGrabOutside) continue;
        if (!Columns().DividerResizeAllowed(point, index)) return false;
        Marks().Track = index;
        anchor_x_ = reversed ? bounds.Right : bounds.Left;
        return true;
    }
    return false;
}

void HeaderMouse::Hover(const HeaderMessage& message) {
    inside_ = header_.PointInHeader(message.point);
    if (!inside_) return hover_timer_.start();
    UpdateCursor(message.point);
    Tree().DoHeaderMouseMove(message.shift, header_.ClientToHeader(message.point));
    const bool moved_on = Columns().UpdateHoverColumn(message.point);
    if (moved_on) CancelHint();
    if (moved_on || (Marks().Down >= 0 && Marks().Down != Marks().Hover)) hover_timer_.start();
}

void HeaderMouse::UpdateCursor(TPoint point) {
    QCursor cursor = Tree().cursor();
    if (header_.Has(hoColumnResize)) {
        if (header_.FindDividerAt(point)) cursor = LoadTreeCursor("TREE_HEADERSPLIT", Tree().devicePixelRatio());
        Tree().DoGetHeaderCursor(cursor);
    }
    header_.Window().setCursor(cursor);
}

void HeaderMouse::CheckHover() {
    if (state_ != State::kIdle || (inside_ && (Marks().Down < 0 || Marks().Down == Marks().Hover))) return;
    Marks().Hover = Marks().Click = Marks().Down = kNoColumn;
    header_.InvalidateHeader();
}

void HeaderMouse::StopScrolling() {
    Tree().StopTreeTimer(kScrollTimer);
    Tree().DoStateChange({}, {tsScrolling, tsScrollPending});
}

void HeaderMouse::PressLeft(const HeaderMessage& message) {
    CancelHint();
    StopScrolling();
    Tree().StopTreeTimer(kEditTimer);
    Tree().DoStateChange({}, {tsEditPending});
    press_point_ = message.point;
    inside_ = true;
    Tree().DoHeaderMouseDown(mbLeft, message.shift, header_.ClientToHeader(message.point));

    if (header_.Has(hoColumnResize) && header_.FindDividerAt(message.point)) {
        header_.InvalidateButton(std::exchange(Marks().Hover, kNoColumn));
        state_ = State::kTrackPending;
        return;
    }
    Columns().UpdateHoverColumn(message.point);
    Columns().UpdateDownColumn(message.point);
    if (header_.Has(hoDrag) && Marks().Hover >= 0 && Columns()[Marks().Hover].Has(coDraggable)) {
        Marks().Drag = Marks().Hover;
        state_ = State::kDragPending;
    }
}

void HeaderMouse::MoveCaptured(TPoint point) {
    if (state_ == State::kDragPending) return StartDragOnceFarEnough(point);
    if (state_ == State::kDragging) return MoveDrag(point);
    // The first move only starts the tracking, so that a shaky double click resizes nothing.
    if (std::exchange(state_, State::kTracking) == State::kTrackPending || Marks().Track < 0) return;
    Columns()[Marks().Track].SetWidth(Tree().UseRightToLeftAlignment() ? anchor_x_ - point.X : point.X - anchor_x_);
}

void HeaderMouse::StartDragOnceFarEnough(TPoint point) {
    if (!header_.Has(hoDrag) || Marks().Drag < 0 || !Tree().DoHeaderDragging(Marks().Drag)) return;
    const TPoint moved = point - press_point_;
    if (std::max(std::abs(moved.X), std::abs(moved.Y)) <= kDragThreshold) return;
    Marks().Down = Marks().Hover = Marks().DropTarget = kNoColumn;
    header_.InvalidateHeader();
    state_ = State::kDragging;
    ShowDragImage(point);
}

void HeaderMouse::ShowDragImage(TPoint point) {
    const TPoint corner{Columns()[Marks().Drag].ScrolledLeft() + Tree().ColumnsOrigin(), -header_.ShownHeight()};
    drag_image_.PreBlendBias = -50;
    drag_image_.Transparency = 140;
    drag_image_.MoveRestriction = header_.Has(hoRestrictDrag) ? dmrHorizontalOnly : dmrNone;
    drag_image_.PrepareImage(header_.ButtonPicture(Marks().Drag), Tree().ClientToScreen(corner), /*data=*/nullptr,
                             Tree().ClientToScreen(point));
    drag_image_.ShowImage();
}

void HeaderMouse::MoveDrag(TPoint point) {
    drag_image_.MoveImageTo(Tree().ClientToScreen(point), /*force_repaint=*/false);
    const ColumnHit hit = Columns().ColumnAndBoundsAt(header_.ClientToHeader(point));
    if (hit.Column < 0) return;
    const bool before = point.X < (hit.Bounds.Left + hit.Bounds.Right) / 2;
    if (hit.Column == Marks().DropTarget && before == Marks().DropBefore) return;
    Marks().DropBefore = before;
    header_.InvalidateButton(std::exchange(Marks().DropTarget, hit.Column));
    header_.InvalidateButton(hit.Column);
}

void HeaderMouse::Drop(TPoint point) {
    drag_image_.EndImageDrag();
    const TColumnIndex dragged = Marks().Drag, target = std::exchange(Marks().DropTarget, kNoColumn);
    header_.InvalidateHeader();
    if (dragged < 0) return;
    const bool over_tree = Tree().rect().contains(Tree().viewport()->mapToParent(ToQPoint(point)));
    if (target < 0 || target == dragged || !over_tree) {
        return Tree().DoHeaderDraggedOut(dragged, Tree().ClientToScreen(point));
    }
    const int from = Columns()[dragged].Position();
    const int gap = Columns()[target].Position() + (Marks().DropBefore ? 0 : 1);
    Columns()[dragged].SetPosition(from < gap ? gap - 1 : gap);
    Tree().DoHeaderDragged(dragged, from);
}

void HeaderMouse::ReleaseLeft(const HeaderMessage& message) {
    CancelHint();
    const State ended = std::exchange(state_, State::kIdle);
    ScopeExit release([&] {
        header_.InvalidateButton(std::exchange(Marks().Track, kNoColumn));
        header_.InvalidateButton(std::exchange(Marks().Down, kNoColumn));
        Marks().Drag = kNoColumn;
    });
    if (ended == State::kDragging) Drop(message.point);
    Columns().HandleColumnClick(message.point, mbLeft, /*double_click=*/false, /*force=*/false);
    if (ended != State::kIdle || header_.PointInHeader(message.point)) {
        Tree().DoHeaderMouseUp(mbLeft, message.shift, header_.ClientToHeader(message.point));
    }
}

bool HeaderMouse::ReleaseOther(const HeaderMessage& message) {
    CancelHint();
    if (!header_.PointInHeader(message.point)) return false;
    const TPoint in_header = header_.ClientToHeader(message.point);
    Columns().HandleColumnClick(message.point, message.button, /*double_click=*/false, /*force=*/true);
    Tree().DoHeaderMouseUp(message.button, message.shift, in_header);
    header_.InvalidateButton(std::exchange(Marks().Down, kNoColumn));
    if (message.button != mbRight) return false;

    Marks().Track = kNoColumn;
    QMenu* menu = header_.PopupMenu();
    if (menu == nullptr) menu = header_.PopupMenuForColumn(Columns().ColumnAtPoint(in_header), message.point);
    if (menu == nullptr) return false;
    StopScrolling();
    header_.InvalidateButton(std::exchange(Marks().Hover, kNoColumn));
    menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(&Tree()));
    menu->popup(ToQPoint(Tree().ClientToScreen(message.point)));
    return true;
}

void HeaderMouse::DoubleClick(const HeaderMessage& message) {
    if (message.button == mbLeft && header_.Has(hoDblClickResize) && header_.FindDividerAt(message.point)) {
        const TColumnIndex index = Marks().Track;
        return Columns().ResizeColumnAnimated(index,
                                              Tree().GetMaxColumnWidth(index, Columns()[index].Has(coSmartResize)));
    }
    Columns().HandleColumnClick(message.point, message.button, /*double_click=*/true, /*force=*/true);
    if (Marks().Click < 0) return;
    Tree().DoHeaderDblClick(Marks().Click, message.button, message.shift + TShiftState{ssDouble},
                            header_.ClientToHeader(message.point));
}

bool HeaderMouse::Cancel() {
    if (state_ != State::kDragging && state_ != State::kTracking) return false;
    state_ = State::kIdle;
    drag_image_.EndImageDrag();
    Marks().DropTarget = kNoColumn;
    header_.InvalidateHeader();
    return true;
}

}  // namespace reelpost::tree
