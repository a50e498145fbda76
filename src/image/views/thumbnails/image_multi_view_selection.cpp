#include <QScopedValueRollback>

#include "image/views/thumbnails/image_multi_view.h"

namespace reelpost::image {

namespace {

constexpr int kPlayTimer = 1;

bool Extends(TShiftState shift) { return shift.Has(ssCtrl) || shift.Has(ssShift); }

std::optional<TImageMultiView::Direction> DirectionOf(Qt::Key key) {
    using enum TImageMultiView::Direction;
    switch (key) {
        case Qt::Key_Left: return kPrevious;
        case Qt::Key_Right: return kNext;
        case Qt::Key_Up: return kUp;
        case Qt::Key_Down: return kDown;
        case Qt::Key_Home: return kFirst;
        case Qt::Key_End: return kLast;
        case Qt::Key_PageUp: return kPageUp;
        case Qt::Key_PageDown: return kPageDown;
        default: return std::nullopt;
    }
}

}  // namespace

bool TImageMultiView::IsSelected(int index) const {
    return index == selected_ || std::ranges::count(multi_selection_, index) > 0;
}

void TImageMultiView::DoImageSelect(int index) {
    if (user_action_ && OnImageSelect) OnImageSelect(index);
}

void TImageMultiView::DoImageDeselect(int index) {
    if (user_action_ && OnImageDeselect) OnImageDeselect(index);
}

void TImageMultiView::ReleaseSelectedBitmap() {
    if (std::exchange(selected_bitmap_, nullptr) != nullptr) ReleaseBitmap(selected_, /*save_changes=*/true);
}

void TImageMultiView::SelectNoUpdate(int index) {
    selection_changed_ = !playing_ && InRange(index);
    if (!selection_changed_) return;
    ReleaseSelectedBitmap();
    if (settings_.EnableMultiSelect) {
        if (!additive_) {
            for (const int listed : std::exchange(multi_selection_, {})) DoImageDeselect(listed);
        } else if (std::erase(multi_selection_, index) > 0) {
            DoImageDeselect(index);
            if (!keep_) {
                selected_ = -1;
                return;
            }
        }
        multi_selection_.push_back(index);
    }
    selected_ = index;
    CallBitmapChangeListeners();
    DoImageSelect(index);
}

void TImageMultiView::DeselectNoUpdate() {
    ReleaseSelectedBitmap();
    const int was_selected = std::exchange(selected_, -1);
    for (const int listed : std::exchange(multi_selection_, {})) DoImageDeselect(listed);
    if (!settings_.EnableMultiSelect && was_selected >= 0) DoImageDeselect(was_selected);
}

void TImageMultiView::SelectImage(int index) {
    if (playing_ || !InRange(index) || (!additive_ && index == selected_)) return;
    SelectNoUpdate(index);
    UpdateView(/*clear_cache=*/false);
}

void TImageMultiView::Deselect() {
    DeselectNoUpdate();
    UpdateView(/*clear_cache=*/false);
}

void TImageMultiView::SelectBetween(int from, int to) {
    const auto add = [&](int index) {
        if (index != to && !IsSelected(index)) SelectNoUpdate(index);
    };
    if (!settings_.MultiSelectionOptions.Has(ramoRegion)) {
        for (int index = from; index != to; index += from < to ? 1 : -1) add(index);
        return;
    }
    const TRect cells = TRect{GetImageCol(from), GetImageRow(from), GetImageCol(to), GetImageRow(to)}.Normalized();
    for (int row = cells.Top; row <= cells.Bottom; ++row) {
        for (int column = cells.Left; column <= cells.Right; ++column) add(RowColToIndex(row, column));
    }
}

void TImageMultiView::SelectAtPos(TPoint point, TShiftState shift) {
    const QScopedValueRollback additive(additive_, additive_ || Extends(shift));
    const int index = ImageAtPos(point);
    if (index < 0) return;
    if (settings_.EnableMultiSelect && shift.Has(ssShift)) SelectBetween(selected_, index);
    SelectNoUpdate(index);
    UpdateView(/*clear_cache=*/false);
}

void TImageMultiView::SelectRange(int from, TPoint to) {
    const QScopedValueRollback keep(keep_, true);
    DeselectNoUpdate();
    SelectNoUpdate(std::max(0, from));
    SelectAtPos(to, {ssShift});
    Invalidate();
    if (press_) press_->drag_selected = true;
}

void TImageMultiView::MouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    const QScopedValueRollback user_action(user_action_, true);
    if (shift.Has(ssDouble)) return;
    const int index = ImageAtPos(point);
    press_ = {point, origin_, index, index};
    selection_changed_ = false;
    if (button != mbLeft || !settings_.MouseInteract.Has(mmiSelect) ||
        settings_.MultiSelectionOptions.Has(ramoSelectOnMouseUp))
        return;
    if (shift.Has(ssShift) && settings_.EnableMultiSelect) return SelectRange(anchor_, point);
    anchor_ = index;
    if (!IsSelected(index)) SelectAtPos(point, shift);
}

void TImageMultiView::MouseMove(TShiftState, TPoint point) {
    if (!press_) return;
    const QScopedValueRollback user_action(user_action_, true);
    const Press press = *press_;
    const int index = ImageAtPos(point);
    if (settings_.MouseInteract.Has(mmiSelect) && settings_.EnableMultiSelect && index >= 0 && index != press.hovered) {
        press_->hovered = index;
        SelectRange(press.index, point);
    }
    if (settings_.MouseInteract.Has(mmiScroll) && point != press.point) {
        const TPoint origin = press.origin + press.point - point;
        SetViewXY(origin.X, origin.Y);
        DoViewChange();
    }
}

void TImageMultiView::MouseUp(TMouseButton button, TShiftState shift, TPoint point) {
    const QScopedValueRollback user_action(user_action_, true);
    const std::optional<Press> press = std::exchange(press_, std::nullopt);
    if (!press || playing_ || button != mbLeft) return;
    const bool handled =
        settings_.MultiSelectionOptions.Has(ramoSelectOnMouseUp) ? press->drag_selected : selection_changed_;
    if (!handled && settings_.MouseInteract.Has(mmiSelect)) SelectAtPos(point, shift);
    if (!settings_.MouseInteract.Has(mmiScroll)) return;
    const TPoint origin = press->origin + press->point - point;
    SetViewXY(origin.X, origin.Y);
}

bool TImageMultiView::KeyDown(const KeyStroke& key) {
    const std::optional<Direction> direction = DirectionOf(key.Key);
    if (!direction || playing_ || !settings_.KeyInteract.Has(mkiMoveSelected)) return false;
    const bool extend = settings_.EnableMultiSelect && Extends(key.Shift);
    const QScopedValueRollback user_action(user_action_, true), additive(additive_, extend), keep(keep_, extend);
    MoveSelection(*direction);
    DoViewChange();
    UpdateView(/*clear_cache=*/false);
    return true;
}

void TImageMultiView::MoveSelection(Direction direction) {
    using enum Direction;
    const bool forward = direction == kNext || direction == kDown || direction == kLast || direction == kPageDown;
    if (entries_.empty() || (selected_ < 0 && !forward && direction != kFirst)) return;
    const int row = std::max(1, Columns()), last = ImageCount() - 1;
    const int page = Columns() * ((ClientHeight() - settings_.VertBorder) / Pitch().Height);
    const int targets[] = {selected_ - 1,
                           selected_ + 1,
                           selected_ - row,
                           selected_ + row,
                           0,
                           last,
                           std::min(selected_ + page, last),
                           std::max(selected_ - page, 0)};
    SelectImage(targets[static_cast<int>(direction)]);
    ScrollToSelection(direction);
}

void TImageMultiView::ScrollToSelection(Direction direction) {
    using enum Direction;
    if (selected_ < 0 || GetImageVisibility(selected_) == 2) return;
    const TRect around = ContentBox(selected_).Inflated(settings_.HorizBorder, settings_.VertBorder);
    const TPoint far_corner{around.Right - ClientWidth(), around.Bottom - ClientHeight()};
    switch (direction) {
        case kPrevious: return SetViewXY(around.Left, around.Top);
        case kNext: return SetViewXY(far_corner.X, far_corner.Y);
        case kFirst: return SetViewXY(0, 0);
        case kUp:
        case kPageUp:
            SetViewY(around.Top);
            if (GetImageVisibility(selected_) != 2) SetViewX(around.Left);
            return;
        default:
            SetViewY(far_corner.Y);
            if (GetImageVisibility(selected_) != 2) SetViewX(far_corner.X);
    }
}

void TImageMultiView::SetVisibleFrame(int index) {
    frame_ = index;
    Invalidate();
}

void TImageMultiView::SetPlaying(bool playing) {
    if (playing == playing_ && (playing || !before_playing_)) return;
    if (playing) {
        if (!before_playing_) before_playing_ = {settings_.DisplayMode, selected_};
        Deselect();
        settings_.DisplayMode = mdSingle;
        playing_ = true;
        Update();
        return PlayStep();
    }
    playing_ = false;
    KillTimer(kPlayTimer);
    transitions_->Engine().Stop();
    const BeforePlaying before = *std::exchange(before_playing_, std::nullopt);
    settings_.DisplayMode = before.mode;
    Update();
    SelectImage(before.selected);
}

void TImageMultiView::PlayStep() {
    if (in_play_step_) return;
    const QScopedValueRollback in_step(in_play_step_, true);
    KillTimer(kPlayTimer);
    if (!playing_ || entries_.empty()) return;
    const int shown = frame_ = std::clamp(frame_, 0, ImageCount() - 1);
    if (OnPlayFrame) OnPlayFrame(shown);
    ShowPlayedFrame();
    if (!playing_) return;
    frame_ = (shown + 1) % ImageCount();
    if (frame_ == 0) {
        CallBitmapChangeListeners();
        playing_ = settings_.PlayLoop;
    }
    // An image is shown for its whole delay once its transition is over.
    const int transition = Transitions().Running() ? Transitions().Duration() : 0;
    if (playing_) SetTimer(kPlayTimer, std::max(At(shown).DelayTime, 10) + transition);
}

void TImageMultiView::ShowPlayedFrame() {
    TRasterTransitionEffects& engine = Transitions();
    engine.Stop();
    if (settings_.TransitionEffect == rattNone || update_locks_ > 0) return Repaint();
    // The back buffer still holds what the last paint showed.
    const TBitmap shown = back_buffer_;
    ComposeBackBuffer();
    transitions_->FrameScale = back_buffer_.Scale();
    if (settings_.TransitionEffect == rattPanZoom) {
        if (TRasterBitmap* image = GetBitmap(frame_)) {
            pan_zoom_image_.Assign(*image);
            ReleaseBitmap(frame_, false);
        }
        engine.PanZoomImage = &pan_zoom_image_;
    }
    engine.Start(settings_.TransitionEffect, settings_.TransitionDuration, shown, back_buffer_);
    if (!engine.Running()) Repaint();
}

}  // namespace reelpost::image
