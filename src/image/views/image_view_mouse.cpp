// What the mouse and the keys do in the view, and the cursors that say so.
#include <QCursor>

#include "image/core/drawing/hint_box.h"
#include "image/core/support/hit_testing.h"
#include "image/core/support/placement.h"
#include "image/views/image_view.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

/// The pictures of the view's cursors, drawn by the desktop's own shapes.
Qt::CursorShape ShapeOf(int id) {
    switch (id) {
        case crHand: return Qt::ClosedHandCursor;
        case crMove: return Qt::SizeAllCursor;
        case crMoveDiagonal2: return Qt::SizeFDiagCursor;
        case crMoveDiagonal1: return Qt::SizeBDiagCursor;
        case crMoveVertical: return Qt::SizeVerCursor;
        case crMoveHorizontal: return Qt::SizeHorCursor;
        case crPen: return Qt::PointingHandCursor;
        case crZoomIn:
        case crZoomOut: return Qt::PointingHandCursor;
        case crSelectCrossAdd:
        case crCross2Add: return Qt::DragCopyCursor;
        case crRotateBottomLeft:
        case crRotateTopRight:
        case crRotateBottomRight:
        case crRotateTopLeft: return Qt::OpenHandCursor;
        default: return Qt::CrossCursor;
    }
}

/// For each grip, from none to the rotation centre.
constexpr int kGripCursors[] = {0,
                                crMoveDiagonal2,
                                crMoveDiagonal1,
                                crMoveDiagonal2,
                                crMoveDiagonal1,
                                crMoveHorizontal,
                                crMoveHorizontal,
                                crMoveVertical,
                                crMoveVertical,
                                crMove};

TPoint CentreOf(const TRect& rect) { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }

constexpr std::array kZoomSteps{2.0, 5.0, 10.0, 25.0, 33.0, 50.0, 75.0, 100.0};

bool SelectsSomething(TRasterMouseInteract mode) {
    return mode.HasAny({miSelect, miSelectPolygon, miSelectCircle, miSelectMagicWand, miSelectLasso});
}

}  // namespace

TImageView::MouseScope::MouseScope(TImageView& view)
    : view_(view), user_(view.SelectionBase), outer_(!view.in_mouse_handler_) {
    if (!outer_) return;
    view.saved_selection_base_ = user_;
    view.SelectionBase = rasbClientArea;
    view.in_mouse_handler_ = true;
}

TImageView::MouseScope::~MouseScope() {
    if (!outer_) return;
    view_.SelectionBase = user_;
    view_.in_mouse_handler_ = false;
}

void TImageView::FireWithUserBase(const TNotifyEvent& event) {
    if (!event) return;
    if (!in_mouse_handler_) return event(this);
    std::swap(SelectionBase, saved_selection_base_);
    try {
        event(this);
    } catch (...) {
        std::swap(SelectionBase, saved_selection_base_);
        throw;
    }
    std::swap(SelectionBase, saved_selection_base_);
}

// Cursors and hints.

void TImageView::SetCursor(int id) {
    default_cursor_ = id;
    SetTempCursor(id);
}

void TImageView::SetTempCursor(int id) {
    current_cursor_ = id;
    TCustomControl::SetCursor(QCursor(ShapeOf(id)));
}

void TImageView::SetInteractionHint(std::u16string text, int x, int y, std::u16string templ) {
    hint_ = {std::move(text), std::move(templ), {x, y}};
    Invalidate();
}

void TImageView::PaintInteractionHint(TCanvas& canvas) {
    if (hint_.text.empty() || !EnableInteractionHints) return;
    int x = hint_.at.X, y = hint_.at.Y;
    DrawTranslucentHintBox(canvas, x, y, hint_.text, hint_.templ);
}

// Where the press lands.

TPoint TImageView::ClampToLayerBox(TPoint point) const {
    const TRect& box = CurrentLayerObject().ClientAreaBox;
    return {std::clamp(point.X, box.Left, std::max(box.Left, box.Right + 1)),
            std::clamp(point.Y, box.Top, std::max(box.Top, box.Bottom + 1))};
}

int TImageView::IsInsideSelection(int x, int y, TShiftState shift) const {
    if (shift.Has(ssShift) || !selected_ || SelectionInProgress() || !SelectionOptions.Has(rasoMoveable)) return -1;
    const TRasterLayer& layer = CurrentLayerObject();
    return selection_mask_.IsPointInside(layer.ScreenToLayerX(x), layer.ScreenToLayerY(y)) ? 0 : -1;
}

int TImageView::MovingSelectionAt(TPoint point, TShiftState shift) const {
    return IsInsideSelection(point.X, point.Y, shift);
}

int TImageView::GetSelectionGripAt(int x, int y, TShiftState shift) const {
    if (shift.Has(ssShift) || !selected_ || !SelectionOptions.Has(rasoSizeable) || !IsRectangleSelection() ||
        rectangle_in_progress_) {
        return raNoGrip;
    }
    const TRasterLayer& layer = CurrentLayerObject();
    std::array<TPoint, 4> corners;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = {layer.LayerToScreenX(selection_points_[i].X), layer.LayerToScreenY(selection_points_[i].Y)};
    const int half = SelectionGripSize;
    for (size_t i = 0; i < 4; ++i) {
        const TRect square{corners[i].X - half, corners[i].Y - half, corners[i].X + half, corners[i].Y + half};
        if (PointInsideRect({x, y}, square)) return int(i) + raTopLeft;
    }
    // The sides, left, right, top and bottom.
    const std::array<std::pair<TPoint, TPoint>, 4> sides{std::pair{corners[0], corners[3]},
                                                         {corners[1], corners[2]},
                                                         {corners[0], corners[1]},
                                                         {corners[3], corners[2]}};
    for (size_t i = 0; i < sides.size(); ++i)
        if (PointToSegmentDistance({x, y}, sides[i].first, sides[i].second) < 3) return int(i) + raLeftSide;
    return raNoGrip;
}

// Press.

void TImageView::MouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    if (isVisible() && focusPolicy() != Qt::NoFocus) setFocus();
    if (shift.Has(ssDouble) && button == mbLeft && polygon_in_progress_ && !lasso_in_progress_) {
        // The second press of a double click adds its point, which ending the polygon takes away again.
        const MouseScope scope(*this);
        AddSelectionPoint(point.X, point.Y);
        EndPolygonSelection(shift);
        return;
    }
    // A press that is ignored keeps the filter that the user chose.
    // Its release is ignored too, whichever button is let go first.
    if ((button == mbRight && button_down_) || (button != mbLeft && !mouse_interact_.Has(miZoom))) {
        ignored_presses_ |= 1u << button;
        return;
    }
    saved_zoom_filter_ = zoom_filter_;
    if (!mouse_interact_.Has(miScroll) && DelayZoomFilter) zoom_filter_ = rfNone;
    const MouseScope scope(*this);
    button_down_ = button == mbLeft;
    moved_ = false;
    press_ = {.in_image = {std::clamp(point.X, offset_x_, offset_x_ + extent_x_),
                           std::clamp(point.Y, offset_y_, offset_y_ + extent_y_)},
              .clamped = ClampToLayerBox(point),
              .raw = point,
              .origin = {view_x_, view_y_},
              .layer_box = CurrentLayerObject().ClientAreaBox,
              .polygon_count = GetSelectionPolygonCount(),
              .selection_box = selection_box_};
    last_move_ = press_.clamped;
    last_raw_ = last_mouse_ = point;
    if (button != mbLeft) return;
    const auto before_change = [&] {
        ApplyLayersRotation(-1);
        FireWithUserBase(OnBeforeSelectionChange);
    };
    const TPoint at = press_.clamped;
    if (mouse_interact_.HasAny({miSelectPolygon, miSelectLasso})) {
        before_change();
        moving_selection_ = MovingSelectionAt(at, shift);
        if (moving_selection_ == -1) {
            TPoint snapped = at;
            if ((shift.Has(ssAlt) || ForceAspect) && !selection_points_.empty() &&
                selection_points_.back().X != kPolygonSeparator) {
                const TRasterLayer& layer = CurrentLayerObject();
                SnapToAxisOrDiagonal({layer.LayerToScreenX(selection_points_.back().X),
                                      layer.LayerToScreenY(selection_points_.back().Y)},
                                     snapped);
            }
            if (!polygon_in_progress_) {
                if (shift.Has(ssShift) && MultipleSelections)
                    AppendSeparator();
                else
                    Deselect();
            }
            AddSelectionPoint(snapped.X, snapped.Y);
            polygon_in_progress_ = true;
            lasso_in_progress_ = mouse_interact_.Has(miSelectLasso);
            FireWithUserBase(OnSelectionChanging);
        }
    } else if (mouse_interact_.Has(miSelect)) {
        before_change();
        selection_grip_ = GetSelectionGripAt(point.X, point.Y, shift);
        moving_selection_ = selection_grip_ == raNoGrip ? MovingSelectionAt(at, shift) : -1;
        if (selection_grip_ == raNoGrip && moving_selection_ == -1) {
            rectangle_in_progress_ = true;
            if (aspect_ratio_ == 0) SelectRectTo(at, shift);
            FireWithUserBase(OnSelectionChanging);
        }
    } else if (mouse_interact_.Has(miSelectZoom)) {
        rectangle_in_progress_ = true;
        FireWithUserBase(OnSelectionChanging);
        PushSelection();
    } else if (mouse_interact_.Has(miSelectCircle)) {
        before_change();
        moving_selection_ = MovingSelectionAt(at, shift);
        if (moving_selection_ == -1) {
            circle_in_progress_ = true;
            if (aspect_ratio_ == 0) SelectCircleTo(at, shift);
            FireWithUserBase(OnSelectionChanging);
        }
    } else if (mouse_interact_.Has(miSelectMagicWand)) {
        before_change();
        moving_selection_ = MovingSelectionAt(at, shift);
    } else if (mouse_interact_.HasAny({miMoveLayers, miResizeLayers, miRotateLayers})) {
        layer_undo_saved_ = false;
        layer_grip_ = mouse_interact_.Has(miResizeLayers) ? GetLayerGripAt(point.X, point.Y) : 0;
        if (layer_grip_ != 0 && layer_grip_ != raRotationCenter) {
            ApplyLayersRotation(-1);
            press_.layer_box = CurrentLayerObject().ClientAreaBox;
        } else if (mouse_interact_.HasAny({miMoveLayers, miRotateLayers})) {
            layer_grip_ = 0;
            const bool rotating = mouse_interact_.Has(miRotateLayers);
            if (rotating && GetLayerGripAt(point.X, point.Y) == raRotationCenter) {
                center_drag_layer_ = current_layer_;
            } else if (rotating && !IsPointInLayer(point.X, point.Y, current_layer_)) {
                rotating_layer_ = current_layer_;
            } else if (const int found = FindLayerAt(point.X, point.Y, true); found >= 0) {
                SetCurrentLayer(found);
                moving_layer_ = current_layer_;
                DoLayerNotify(current_layer_, ralSelected);
                if (!CurrentLayerObject().Locked) SetTempCursor(crMove);
            }
        }
    }
    if (mouse_interact_.Has(miScroll) && IsScrollable()) SetTempCursor(crHand);
}

// Move.

void TImageView::SaveLayerUndoOnce(TRasterUndoSource source) {
    if (!LayerUndo || layer_undo_saved_) return;
    layer_undo_saved_ = true;
    GetProc().SaveUndo(source);
}

void TImageView::MouseMove(TShiftState shift, TPoint point) {
    const MouseScope scope(*this);
    const TPoint at = ClampToLayerBox(point);
    const bool held = button_down_ && shift.Has(ssLeft);
    if (held && point != press_.raw) moved_ = true;
    TRasterLayer& layer = CurrentLayerObject();
    const auto changing = [&] { FireWithUserBase(OnSelectionChanging); };
    if (held) {
        if (mouse_interact_.Has(miScroll)) {
            SetViewXY(press_.origin.X - Trunc((point.X - press_.raw.X) * MouseScrollRate),
                      press_.origin.Y - Trunc((point.Y - press_.raw.Y) * MouseScrollRate));
        } else if (selection_grip_ != raNoGrip) {
            last_raw_ = point;
            AutoScrollAtEdge();
            selection_grip_ =
                ResizeSelectionByGrip(selection_grip_, at, shift.Has(ssAlt) || ForceAspect || aspect_ratio_ > 0);
            changing();
        } else if (moving_selection_ == -1) {
            if (rectangle_in_progress_) {
                SelectRectTo(at, shift);
            } else if (polygon_in_progress_) {
                last_raw_ = point;
                AutoScrollAtEdge();
                AddSelectionPoint(at.X, at.Y);
                changing();
            } else if (circle_in_progress_) {
                SelectCircleTo(at, shift);
            } else if (moving_layer_ >= 0 && !layer.Locked) {
                SaveLayerUndoOnce(rauLayer);
                last_raw_ = point;
                AutoScrollAtEdge();
                layer.PosX += ScreenToBitmapX(point.X) - ScreenToBitmapX(last_mouse_.X);
                layer.PosY += ScreenToBitmapY(point.Y) - ScreenToBitmapY(last_mouse_.Y);
                SetInteractionHint(
                    u"X=" + ToUtf16(std::to_string(layer.PosX)) + u" Y=" + ToUtf16(std::to_string(layer.PosY)), point.X,
                    point.Y, u"X=000 Y=000");
                Update();
                DoLayerNotify(current_layer_, ralMoving);
            } else if (center_drag_layer_ >= 0) {
                layer.RotateCenterX = double(layer.ScreenToLayerX(point.X)) / std::max(layer.Bitmap().Width(), 1);
                layer.RotateCenterY = double(layer.ScreenToLayerY(point.Y)) / std::max(layer.Bitmap().Height(), 1);
                SetInteractionHint(u"X=" + ToUtf16(std::to_string(Round(layer.RotateCenterX * layer.GetWidth()))) +
                                       u" Y=" + ToUtf16(std::to_string(Round(layer.RotateCenterY * layer.GetHeight()))),
                                   point.X, point.Y, u"X=000 Y=000");
                Update();
            } else if (rotating_layer_ >= 0 && !layer.Locked) {
                SaveLayerUndoOnce(rauFullLayer);
                double dx = (ScreenToBitmapX(point.X) - ScreenToBitmapX(last_mouse_.X)) / 4.0;
                double dy = (ScreenToBitmapY(point.Y) - ScreenToBitmapY(last_mouse_.Y)) / 4.0;
                const TPoint center = CentreOf(GetLayerGripRects(current_layer_)[raRotationCenter - 1]);
                if (point.X > center.X) dy = -dy;
                if (point.Y < center.Y) dx = -dx;
                layer.SetRotate(layer.Rotate() + dx + dy);
                SetInteractionHint(ToUtf16(std::to_string(Round(layer.Rotate()))) + u"\u00B0", point.X, point.Y,
                                   u"0000\u00B0");
                Update();
                DoLayerNotify(current_layer_, ralRotating);
            } else if (layer_grip_ != 0 && !layer.Locked) {
                SaveLayerUndoOnce(rauLayer);
                last_raw_ = point;
                AutoScrollAtEdge();
                ResizeLayerByGrip(point, shift.Has(ssAlt) || ForceAspect);
                SetInteractionHint(
                    ToUtf16(std::to_string(layer.GetWidth())) + u" x " + ToUtf16(std::to_string(layer.GetHeight())),
                    point.X, point.Y, u"0000 x 0000");
                Update();
                DoLayerNotify(current_layer_, ralResizing);
            }
        } else {
            if (SelectionOptions.Has(rasoCanScroll)) {
                last_raw_ = point;
                AutoScrollAtEdge();
            }
            MoveSelectionBy(layer.ScreenToLayerX(at.X) - layer.ScreenToLayerX(last_move_.X),
                            layer.ScreenToLayerY(at.Y) - layer.ScreenToLayerY(last_move_.Y),
                            SelectionOptions.Has(rasoCutBorders));
            changing();
        }
    } else if (!(polygon_in_progress_ && !lasso_in_progress_)) {
        UpdateHoverCursor(shift, point);
    } else {
        // The rubber line from the last point follows the pointer.
        Invalidate();
        changing();
    }
    if (selected_ && selection_mask_.IsPointInside(layer.ScreenToLayerX(point.X), layer.ScreenToLayerY(point.Y)))
        FireWithUserBase(OnMouseInSel);
    last_mouse_ = last_raw_ = point;
    last_move_ = at;
}

void TImageView::UpdateHoverCursor(TShiftState shift, TPoint point) {
    if (SelectsSomething(mouse_interact_)) {
        const int grip = GetSelectionGripAt(point.X, point.Y, shift);
        if (OnMouseInResizingGrip) OnMouseInResizingGrip(this, TRasterGrip(grip));
        if (grip != raNoGrip) return SetTempCursor(kGripCursors[grip]);
        if (IsInsideSelection(point.X, point.Y, shift) == 0) return SetTempCursor(crMove);
        if (shift.Has(ssShift) && MultipleSelections) {
            if (default_cursor_ == crSelectCross) return SetTempCursor(crSelectCrossAdd);
            if (default_cursor_ == crCross2) return SetTempCursor(crCross2Add);
        }
        return RestoreCursor();
    }
    if (mouse_interact_.Has(miRotateLayers)) {
        if (IsPointInLayer(point.X, point.Y, current_layer_)) return RestoreCursor();
        const TPoint center = CentreOf(GetLayerGripRects(current_layer_)[raRotationCenter - 1]);
        if (point.X == center.X || point.Y == center.Y) return;
        const bool left = point.X < center.X;
        const bool below = point.Y > center.Y;
        return SetTempCursor(left ? (below ? crRotateBottomLeft : crRotateTopLeft)
                                  : (below ? crRotateBottomRight : crRotateTopRight));
    }
    if (mouse_interact_.HasAny({miMoveLayers, miResizeLayers})) {
        const TRasterLayer& layer = CurrentLayerObject();
        const int grip = mouse_interact_.Has(miResizeLayers) && !layer.Locked ? GetLayerGripAt(point.X, point.Y) : 0;
        if (grip != 0) return SetTempCursor(kGripCursors[grip]);
        const int found = FindLayerAt(point.X, point.Y, true);
        if (mouse_interact_.Has(miMoveLayers) && found >= 0 && !GetLayer(found).Locked) return SetTempCursor(crMove);
        return RestoreCursor();
    }
}

// Release.

void TImageView::ZoomByClick(TMouseButton button, TPoint point) {
    double zoom = zoom_x_;
    if (button == mbLeft) {
        if (mouse_interact_.Has(miScroll)) RestoreCursor();
        zoom =
            zoom_x_ >= 100 ? zoom_x_ + 100 : *std::ranges::find_if(kZoomSteps, [&](double z) { return z > zoom_x_; });
        if (OnZoomIn) OnZoomIn(this, zoom);
    } else {
        zoom = 2;
        if (zoom_x_ >= 200) {
            zoom = zoom_x_ - 100;
        } else {
            for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step) {
                if (*step < zoom_x_) {
                    zoom = *step;
                    break;
                }
            }
        }
        if (OnZoomOut) OnZoomOut(this, zoom);
    }
    if (zoom != zoom_x_) ZoomAt(point.X, point.Y, zoom, false);
    polygon_in_progress_ = false;
}

void TImageView::FinishSelectionDrag(TShiftState shift) {
    if (!(shift.Has(ssShift) && MultipleSelections)) selection_mask_.Clear();
    EndSelect();
}

void TImageView::MouseUp(TMouseButton button, TShiftState shift, TPoint point) {
    if (ignored_presses_ & 1u << button) {
        ignored_presses_ &= ~(1u << button);
        return;
    }
    const MouseScope scope(*this);
    hint_ = {};
    bool changed = false;
    const bool clicked = point == press_.raw;
    const auto end_drawing = [&] { rectangle_in_progress_ = circle_in_progress_ = false; };
    if (mouse_interact_.Has(miZoom) && clicked && !IsEmpty()) {
        ZoomByClick(button, point);
    } else if (button == mbLeft && mouse_interact_.Has(miScroll) && IsScrollable()) {
        SetViewXY(press_.origin.X - Trunc((point.X - press_.raw.X) * MouseScrollRate),
                  press_.origin.Y - Trunc((point.Y - press_.raw.Y) * MouseScrollRate));
        RestoreCursor();
    } else if (button == mbLeft && mouse_interact_.Has(miSelectZoom)) {
        ZoomToSelection(ZoomSelectKeepsAspect, /*fire_event=*/true);
        rectangle_in_progress_ = false;
        PopSelection(/*drop=*/true, /*mode=*/1);
    } else if (button == mbLeft && mouse_interact_.Has(miSelect)) {
        if (moved_ || selection_grip_ != raNoGrip || moving_selection_ == 0) {
            if (rectangle_in_progress_ || selection_grip_ != raNoGrip) FinishSelectionDrag(shift);
            end_drawing();
            Update();
        } else {
            end_drawing();
            Deselect();
        }
        changed = true;
    } else if (button == mbLeft && mouse_interact_.Has(miSelectCircle)) {
        if (!moved_ && moving_selection_ == -1 && aspect_ratio_ != 0) {
            end_drawing();
            Deselect();
        } else {
            if (circle_in_progress_) FinishSelectionDrag(shift);
            end_drawing();
            Update();
            changed = true;
        }
    } else if (button == mbLeft && mouse_interact_.Has(miSelectPolygon)) {
        changed = moving_selection_ == 0;
        Update();
    } else if (button == mbLeft && mouse_interact_.Has(miSelectMagicWand)) {
        if (moving_selection_ == -1) {
            SetTempCursor(crSelectCross);
            SelectMagicWand(point.X, point.Y, shift.Has(ssShift) && MultipleSelections ? 1 : 0);
            RestoreCursor();
        }
        Update();
        changed = true;
    } else if (button == mbLeft && mouse_interact_.Has(miSelectLasso)) {
        if (!moved_ && moving_selection_ == -1) {
            polygon_in_progress_ = lasso_in_progress_ = false;
            Deselect();
        } else {
            if (polygon_in_progress_) FinishSelectionDrag(shift);
            polygon_in_progress_ = lasso_in_progress_ = false;
            Update();
            changed = true;
        }
    }
    if (button == mbLeft) {
        if (moving_rectangle_) {
            selection_mask_.Clear();
            EndSelect();
            moving_rectangle_ = false;
        }
        if (moving_layer_ >= 0) {
            moving_layer_ = -1;
            RestoreCursor();
            DoLayerNotify(current_layer_, ralMoved);
            Invalidate();
        }
        if (rotating_layer_ >= 0) {
            rotating_layer_ = -1;
            DoLayerNotify(current_layer_, ralRotated);
            Invalidate();
        }
        center_drag_layer_ = -1;
        if (layer_grip_ != 0) {
            layer_grip_ = 0;
            DoLayerNotify(current_layer_, ralResized);
            Update();
        }
        selection_grip_ = raNoGrip;
        moving_selection_ = -1;
        button_down_ = false;
        if (changed && OnSelectionChange) OnSelectionChange(this);
    }
    zoom_filter_ = saved_zoom_filter_;
    Invalidate();
}

void TImageView::EndPolygonSelection(TShiftState shift) {
    if (!polygon_in_progress_ || lasso_in_progress_) return;
    // The double click's press added a point of its own.
    if (!selection_points_.empty()) selection_points_.pop_back();
    while (!selection_points_.empty() && selection_points_.back().X == kPolygonSeparator) selection_points_.pop_back();
    if (!(shift.Has(ssShift) && MultipleSelections)) selection_mask_.Clear();
    polygon_in_progress_ = false;
    EndSelect();
    Update();
    if (OnSelectionChange) OnSelectionChange(this);
}

// Drags.

void TImageView::SelectRectTo(TPoint point, TShiftState shift) {
    last_raw_ = point;
    AutoScrollAtEdge();
    TPoint anchor = press_.clamped;
    if (aspect_ratio_ == 0) {
        const int half_x = Round(SelectionFixedWidth * zoom_x_ / 100) / 2;
        const int half_y = Round(SelectionFixedHeight * zoom_y_ / 100) / 2;
        anchor = {point.X - half_x, point.Y - half_y};
        point = {point.X + half_x - 1, point.Y + half_y - 1};
    }
    const bool proportional = shift.Has(ssAlt) || ForceAspect;
    const bool clip = !SelectionOptions.Has(rasoSizeable);
    if (shift.Has(ssShift) && MultipleSelections) {
        // The rectangle of this drag replaces itself; those before it stay.
        selection_points_.resize(std::min<size_t>(selection_points_.size(), press_.polygon_count));
        SelectRectInternal(anchor.X, anchor.Y, point.X, point.Y, 1, proportional, clip);
    } else {
        SelectRectInternal(anchor.X, anchor.Y, point.X, point.Y, 0, proportional, clip);
    }
    MarkDirty();
    Invalidate();
    FireWithUserBase(OnSelectionChanging);
}

void TImageView::SelectCircleTo(TPoint point, TShiftState shift) {
    last_raw_ = point;
    AutoScrollAtEdge();
    const TPoint anchor = press_.clamped;
    int rx = std::abs(point.X - anchor.X), ry = std::abs(point.Y - anchor.Y);
    if (aspect_ratio_ == 0) {
        rx = Round(SelectionFixedWidth * zoom_x_ / 100) / 2;
        ry = Round(SelectionFixedHeight * zoom_y_ / 100) / 2;
    } else if ((shift.Has(ssAlt) || ForceAspect) && aspect_ratio_ == -1) {
        rx = ry = std::max(rx, ry);
    } else if (aspect_ratio_ > 0) {
        rx = std::max(rx, ry);
        ry = Round(rx * aspect_ratio_);
    }
    if (shift.Has(ssShift) && MultipleSelections) {
        selection_points_.resize(std::min<size_t>(selection_points_.size(), press_.polygon_count));
        AppendSeparator();
    } else {
        ClearSelectionPoints();
    }
    const TRasterLayer& layer = CurrentLayerObject();
    AddEllipse({layer.ScreenToLayerX(anchor.X), layer.ScreenToLayerY(anchor.Y)}, Trunc(rx * 100 / zoom_x_),
               Trunc(ry * 100 / zoom_y_));
    MarkDirty();
    Invalidate();
    FireWithUserBase(OnSelectionChanging);
}

int TImageView::ResizeSelectionByGrip(int grip, TPoint point, bool keep_aspect) {
    if (!IsRectangleSelection()) return grip;
    const TRasterLayer& layer = CurrentLayerObject();
    const int width = current_image_->Width(), height = current_image_->Height();
    TPoint p{std::clamp(layer.ScreenToLayerX(point.X), 0, width), std::clamp(layer.ScreenToLayerY(point.Y), 0, height)};
    int x1 = selection_points_[0].X, y1 = selection_points_[0].Y, x2 = selection_points_[2].X,
        y2 = selection_points_[2].Y;
    const bool moves_left = grip == raTopLeft || grip == raBottomLeft || grip == raLeftSide;
    const bool moves_right = grip == raTopRight || grip == raBottomRight || grip == raRightSide;
    const bool moves_top = grip == raTopLeft || grip == raTopRight || grip == raTopSide;
    const bool moves_bottom = grip == raBottomLeft || grip == raBottomRight || grip == raBottomSide;
    if (keep_aspect) {
        // Width over height, as asked or as the rectangle was at the press.
        const TRect& before = press_.selection_box;
        const double ratio =
            aspect_ratio_ > 0 ? 1 / aspect_ratio_ : double(std::max(before.Width(), 1)) / std::max(before.Height(), 1);
        const bool horizontal = moves_left || moves_right;
        if (horizontal) {
            // A side grip keeps the top edge, so the bottom one follows.
            const bool up = moves_top;
            const int fixed_x = moves_left ? x2 : x1, fixed_y = up ? y2 : y1;
            const auto edge = [&](int x) { return fixed_y + (up ? -1 : 1) * Round(std::abs(x - fixed_x) / ratio); };
            // The pointer gives way, a column at a time, until the other edge fits in the image.
            while (p.X != fixed_x && (edge(p.X) < 0 || edge(p.X) > height)) p.X += p.X < fixed_x ? 1 : -1;
            p.Y = edge(p.X);
            if (!moves_top && !moves_bottom) y2 = std::max(p.Y, y1 + 1);
        } else {
            const int fixed_y = moves_top ? y2 : y1;
            const auto edge = [&](int y) { return x1 + Round(std::abs(y - fixed_y) * ratio); };
            while (p.Y != fixed_y && edge(p.Y) > width) p.Y += p.Y < fixed_y ? 1 : -1;
            x2 = std::max(edge(p.Y), x1 + 1);
        }
    }
    // The dragged edges follow the pointer; crossing the opposite edge turns the grip into its mirror.
    if (moves_left) x1 = std::min(p.X, x2 - 1);
    if (moves_right) x2 = std::max(p.X, x1 + 1);
    if (moves_top) y1 = std::min(p.Y, y2 - 1);
    if (moves_bottom) y2 = std::max(p.Y, y1 + 1);
    static constexpr int kMirroredX[] = {raNoGrip,    raTopRight, raTopLeft, raBottomLeft, raBottomRight,
                                         raRightSide, raLeftSide, raTopSide, raBottomSide};
    static constexpr int kMirroredY[] = {raNoGrip,   raBottomLeft, raBottomRight, raTopRight, raTopLeft,
                                         raLeftSide, raRightSide,  raBottomSide,  raTopSide};
    if ((moves_left && p.X > x2) || (moves_right && p.X < x1)) grip = kMirroredX[grip];
    if ((moves_top && p.Y > y2) || (moves_bottom && p.Y < y1)) grip = kMirroredY[grip];
    ClearSelectionPoints();
    for (const TPoint corner : {TPoint{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}})
        AppendSelectionPoint({std::clamp(corner.X, 0, width), std::clamp(corner.Y, 0, height)});
    MarkDirty();
    Invalidate();
    return grip;
}

void TImageView::ResizeLayerByGrip(TPoint point, bool keep_aspect) {
    TRasterLayer& layer = CurrentLayerObject();
    const int w = layer.GetWidth(), h = layer.GetHeight();
    int px = ScreenToBitmapX(point.X), py = ScreenToBitmapY(point.Y);
    const TRect& box = press_.layer_box;
    const int left = ScreenToBitmapX(box.Left), top = ScreenToBitmapY(box.Top);
    const int right = ScreenToBitmapX(box.Right), bottom = ScreenToBitmapY(box.Bottom);
    int grip = layer_grip_;
    if (keep_aspect) {
        const TRasterBitmap& image = layer.Bitmap();
        const double tall = double(image.Height()) / std::max(image.Width(), 1);
        if (grip == raLeftSide) grip = raBottomLeft;
        if (grip == raRightSide || grip == raBottomSide) grip = raBottomRight;
        if (grip == raTopSide) grip = raTopLeft;
        const bool from_left = grip == raTopLeft || grip == raBottomLeft;
        const int span = from_left ? right - px : px - left;
        py = grip == raTopLeft || grip == raTopRight ? bottom - Round(span * tall) : top + Round(span * tall);
    }
    const auto set_width = [&](int value, int new_left) {
        layer.Width = std::max(value, 1);
        if (value > 1 && new_left != INT_MIN) layer.PosX = new_left;
    };
    const auto set_height = [&](int value, int new_top) {
        layer.Height = std::max(value, 1);
        if (value > 1 && new_top != INT_MIN) layer.PosY = new_top;
    };
    // Every dragged edge follows the pointer, and the opposite one stays where it was at the press.
    switch (grip) {
        case raTopLeft:
            set_width(layer.PosX + w - px, px);
            set_height(layer.PosY + h - py, py);
            break;
        case raTopRight:
            set_width(px - layer.PosX, INT_MIN);
            set_height(layer.PosY + h - py, py);
            break;
        case raBottomRight:
            set_width(px - left, INT_MIN);
            set_height(py - top, INT_MIN);
            break;
        case raBottomLeft:
            set_width(layer.PosX + w - px, px);
            set_height(py - top, INT_MIN);
            break;
        case raLeftSide: set_width(layer.PosX + w - px, px); break;
        case raRightSide: set_width(px - left, INT_MIN); break;
        case raTopSide: set_height(layer.PosY + h - py, py); break;
        case raBottomSide: set_height(py - top, INT_MIN); break;
        default: break;
    }
}

bool TImageView::AutoScrollAtEdge() {
    // The pointer does not move while this runs, so the view scrolls to its limit at once.
    auto_scrolling_ = true;
    bool scrolled = false;
    for (int rounds = 0; rounds < 1 << 16; ++rounds) {
        const TPoint at = last_raw_;
        const int right = offset_x_ + extent_x_ - 1, bottom = offset_y_ + extent_y_ - 1;
        const int dx = at.X < offset_x_ ? at.X - offset_x_ : at.X > right ? at.X - right : 0;
        const int dy = at.Y < offset_y_ ? at.Y - offset_y_ : at.Y > bottom ? at.Y - bottom : 0;
        if (dx == 0 && dy == 0) break;
        const TPoint before{view_x_, view_y_};
        SetViewXY(view_x_ + dx, view_y_ + dy);
        const TPoint moved = TPoint{view_x_, view_y_} - before;
        if (moved == TPoint{}) break;
        scrolled = true;
        press_.clamped = press_.clamped - moved;
        press_.in_image = press_.in_image - moved;
        MoveMouseAnchors(moved.X, moved.Y);
    }
    auto_scrolling_ = false;
    return scrolled;
}

void TImageView::MoveMouseAnchors(int dx, int dy) {
    last_mouse_ = last_mouse_ - TPoint{dx, dy};
    last_move_ = last_move_ - TPoint{dx, dy};
    press_.raw = press_.raw - TPoint{dx, dy};
}

// Keys.

bool TImageView::KeyDown(const KeyStroke& key) {
    if (key.Shift.Has(ssShift) && MultipleSelections) {
        if (current_cursor_ == crSelectCross) SetTempCursor(crSelectCrossAdd);
        if (current_cursor_ == crCross2) SetTempCursor(crCross2Add);
    }
    bool handled = false;
    if (OnSpecialKey) OnSpecialKey(this, key.Key, key.Shift, handled);
    return handled;
}

bool TImageView::KeyUp(const KeyStroke& key) {
    if (!key.Shift.Has(ssShift) && MultipleSelections) RestoreCursor();
    return false;
}

}  // namespace reelpost::image
