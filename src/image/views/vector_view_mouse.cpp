// What the mouse and the keys do to the objects of a vector view: making, selecting, moving, resizing and editing.
#include <cmath>

#include "image/core/drawing/hint_box.h"
#include "image/core/pixels/numbers.h"
#include "image/core/support/placement.h"
#include "image/views/vector_view.h"

namespace reelpost::image {

namespace {

/// A polyline or angle that is being made starts from a rectangle that any point shrinks onto.
constexpr TRect kGrowingRect{1000000, 1000000, -999999, -999999};
/// How far around a moved polyline the window is redrawn, in bitmap pixels.
constexpr int kPolylineRedrawMargin = 8;

/// The modes that make an object, in the order in which they are looked at, and the kind each makes.
constexpr std::array<std::pair<TVectMouseMode, TVectObjectKind>, 10> kCreationModes{{
    {vmiDrawLine, vokLine},
    {vmiDrawLineLabel, vokLineLabel},
    {vmiDrawRuler, vokRuler},
    {vmiDrawBox, vokBox},
    {vmiDrawEllipse, vokEllipse},
    {vmiDrawBitmap, vokBitmap},
    {vmiDrawText, vokText},
    {vmiDrawMemo, vokMemo},
    {vmiMeasureDrag, vokLine},
    {vmiDrawCustom, vokCustom},
}};

bool KeepsDrawnPoints(TVectObjectKind kind) {
    return kind == vokLine || kind == vokRuler || kind == vokPolyline || kind == vokLineLabel;
}

bool IsSegmentKind(TVectObjectKind kind) { return kind == vokLine || kind == vokRuler || kind == vokLineLabel; }

bool IsTextKind(TVectObjectKind kind) { return kind == vokText || kind == vokMemo; }

bool Placed(TPoint p) { return p.X != kUnplacedAnglePoint && p.Y != kUnplacedAnglePoint; }

double PolyScale(int from, int to, int base_from, int base_to) {
    return base_to == base_from ? 1.0 : double(to - from) / double(base_to - base_from);
}

int RoundEven(double value) { return int(std::nearbyint(value)); }

/// The modes that the image view's own interaction leaves alone.
constexpr TVectMouseModes kKeptWithImageModes{vmiMeasureArea, vmiMeasureLength, vmiNoClickCreate};

}  // namespace

void TImageVectorView::SetVectMouseModes(TVectMouseModes modes) {
    mouse_modes_ = modes;
    ResetInteraction();
    Update();
}

void TImageVectorView::SetMouseInteract(TRasterMouseInteract value) {
    TImageView::SetMouseInteract(value);
    if (!value.Empty()) mouse_modes_ = mouse_modes_ & kKeptWithImageModes;
    ResetInteraction();
}

void TImageVectorView::ResetInteraction() {
    mouse_.creating = vokNone;
    mouse_.grip = 0;
    mouse_.polyline = mouse_.angle = -1;
    mouse_.rubber = Interaction::Rubber::None;
    mouse_.hovered_custom = -1;
    if (editing_handle_ >= 0) EndTextEdit();
}

void TImageVectorView::Resize() {
    TImageView::Resize();
    ResetInteraction();
    Update();
}

void TImageVectorView::MoveMouseAnchors(int dx, int dy) {
    TImageView::MoveMouseAnchors(dx, dy);
    mouse_.anchor = mouse_.anchor - TPoint{dx, dy};
    mouse_.current = mouse_.current - TPoint{dx, dy};
}

TPoint TImageVectorView::ClampToImage(TPoint point) const {
    const TPoint o = Offset();
    const TSize e = Extent();
    return {std::clamp(point.X, o.X, std::max(o.X, o.X + e.Width - 1)),
            std::clamp(point.Y, o.Y, std::max(o.Y, o.Y + e.Height - 1))};
}

TVectObjectKind TImageVectorView::CreationKindForModes() const {
    for (const auto& [mode, kind] : kCreationModes)
        if (mouse_modes_.Has(mode)) return kind;
    return vokNone;
}

// ==== Objects moved by the mouse ====

void TImageVectorView::ResizeObject(int handle, int grip, int dx, int dy, bool keep) {
    TVectObject* o = GetObjectRecord(handle);
    if (!o) return;
    switch (grip) {
        case kGripStart: o->X1 += dx, o->Y1 += dy; break;
        case kGripEnd: o->X2 += dx, o->Y2 += dy; break;
        case kGripTopRight: o->X2 += dx, o->Y1 += dy; break;
        case kGripBottomLeft: o->X1 += dx, o->Y2 += dy; break;
        case kGripSideX1: o->X1 += dx; break;
        case kGripSideX2: o->X2 += dx; break;
        case kGripSideY1: o->Y1 += dy; break;
        case kGripSideY2: o->Y2 += dy; break;
        default: return;
    }
    const int w0 = o->SavedRect.Right - o->SavedRect.Left, h0 = o->SavedRect.Bottom - o->SavedRect.Top;
    if (!keep || w0 == 0 || h0 == 0) return;
    const double tall = double(h0) / w0;
    if (grip == kGripStart || grip == kGripTopRight) o->Y1 = RoundEven(o->Y2 - (o->X2 - o->X1) * tall);
    if (grip == kGripEnd || grip == kGripBottomLeft) o->Y2 = RoundEven(o->Y1 + (o->X2 - o->X1) * tall);
}

void TImageVectorView::MoveObject(int handle, int dx, int dy) {
    TVectObject* o = GetObjectRecord(handle);
    if (!o) return;
    o->X1 += dx, o->Y1 += dy, o->X2 += dx, o->Y2 += dy;
    for (TPoint& p : o->AnglePoints)
        if (Placed(p)) p = p + TPoint{dx, dy};
}

void TImageVectorView::AddPolylinePoint(int handle, int x, int y) {
    TVectObject* o = GetObjectRecord(handle);
    if (!o) return;
    if (!o->PolyPoints.empty() && o->PolyPoints.back() == TPoint{x, y}) return;
    o->PolyPoints.push_back({x, y});
    o->X1 = std::min(o->X1, x), o->Y1 = std::min(o->Y1, y);
    o->X2 = std::max(o->X2, x), o->Y2 = std::max(o->Y2, y);
    o->PolyBase = o->Rect();
}

void TImageVectorView::UpdatePolylineBounds(TVectObject& o) {
    InvalidateHitBoxes();
    if (o.PolyPoints.empty()) return;
    TRect mapped{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, own = mapped;
    for (TPoint p : o.PolyPoints) {
        const TPoint m = o.MapPolyPoint(p);
        mapped = {std::min(mapped.Left, m.X), std::min(mapped.Top, m.Y), std::max(mapped.Right, m.X),
                  std::max(mapped.Bottom, m.Y)};
        own = {std::min(own.Left, p.X), std::min(own.Top, p.Y), std::max(own.Right, p.X), std::max(own.Bottom, p.Y)};
    }
    o.SetRect(mapped);
    o.PolyBase = own;
}

// ==== Press ====

void TImageVectorView::MouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    TImageView::MouseDown(button, shift, point);
    mouse_.skip_next_move = shift.Has(ssDouble);
    mouse_.captured = true;
    const TPoint clamped = ClampToImage(point);
    mouse_.anchor = clamped;
    if (button != mbLeft) return;
    if (editing_handle_ >= 0) {
        EndTextEdit();
        Update();
    }
    mouse_.insert_segment = -1;
    mouse_.dragged_point = -1;
    mouse_.point_changed = false;
    mouse_.deferred = false;
    mouse_.shape_finished = false;
    SaveUndoOnPress();
    TPoint current = clamped;
    const bool double_click = shift.Has(ssDouble);
    if (const TVectObjectKind kind = CreationKindForModes(); kind != vokNone) {
        mouse_.creating = kind;
    } else if (mouse_modes_.Has(vmiDrawAngle) && !double_click) {
        PressAngle(clamped, shift);
    } else if (mouse_modes_.Has(vmiDrawPolyline)) {
        current = AllowOutsideImage ? point : clamped;
        PressPolyline(current, shift);
    } else if (mouse_modes_.Has(vmiEditPolyline)) {
        current = AllowOutsideImage ? point : clamped;
        mouse_.dragged_point = PolylinePointAt(current.X, current.Y);
        if (mouse_.dragged_point >= 0) {
            mouse_.dragged_origin = records_[selection_[0]]->PolyPoints[mouse_.dragged_point];
        } else {
            mouse_.insert_segment = PolylineSegmentAt(current.X, current.Y);
        }
    } else if (mouse_modes_.Has(vmiSelectObjects)) {
        PressSelect(point, shift);
        if (const int custom = CustomObjectAt(point); custom >= 0)
            records_[custom]->CustomObject->MouseDown(button, shift, point.X, point.Y);
    }
    mouse_.current = current;
    mouse_.moved = {};
}

void TImageVectorView::PressAngle(TPoint point, TShiftState shift) {
    TPoint p = ToBitmap(point);
    if (mouse_.angle < 0) {
        mouse_.creating = vokAngle;
        default_object_.Kind = vokAngle;
        default_object_.AnglePoints = {p, TPoint{kUnplacedAnglePoint, kUnplacedAnglePoint},
                                       TPoint{kUnplacedAnglePoint, kUnplacedAnglePoint}};
        default_object_.SetRect(kGrowingRect);
        // As with a polyline, the first click's snapshot is the one that undoes the whole angle.
        changed_during_press_ = true;
        mouse_.angle = AddObject(default_object_);
        UnselectAll();
        Update();
        return;
    }
    TVectObject& angle = *records_[mouse_.angle];
    InvalidateHitBoxes();
    if (!Placed(angle.AnglePoints[1])) {
        if (shift.Has(ssCtrl)) {
            SnapToAxisOrDiagonal(angle.AnglePoints[0], p);
            mouse_.anchor = {BitmapToScreenX(p.X), BitmapToScreenY(p.Y)};
        }
        angle.AnglePoints[1] = p;
    } else {
        if (shift.Has(ssCtrl)) SnapToAxisOrDiagonal(angle.AnglePoints[1], p);
        angle.AnglePoints[2] = p;
        const auto& points = angle.AnglePoints;
        angle.SetRect(
            {std::min({points[0].X, points[1].X, points[2].X}), std::min({points[0].Y, points[1].Y, points[2].Y}),
             std::max({points[0].X, points[1].X, points[2].X}), std::max({points[0].Y, points[1].Y, points[2].Y})});
        default_object_.SetRect(angle.Rect());
        const int handle = mouse_.angle;
        mouse_.angle = -1;
        mouse_.creating = vokNone;
        mouse_.shape_finished = true;
        SelectObject(handle);
        DoVectorialChanged();
        changed_during_press_ = false;
        DoNewObject(handle);
    }
    Update();
}

void TImageVectorView::PressPolyline(TPoint point, TShiftState shift) {
    auto add_point = [&](TPoint client) {
        mouse_.polyline_last = client;
        const TPoint b = ToBitmap(client);
        AddPolylinePoint(mouse_.polyline, b.X, b.Y);
    };
    if (mouse_.polyline >= 0) {
        if (shift.Has(ssCtrl)) {
            SnapToAxisOrDiagonal(mouse_.polyline_last, point);
            mouse_.anchor = point;
        }
        add_point(point);
        if (shift.Has(ssDouble) && PolylineClosingMode == 0) {
            const int handle = mouse_.polyline;
            default_object_.SetRect(records_[handle]->Rect());
            SelectObject(handle);
            DoVectorialChanged();
            // The press that ends the polyline changes nothing more: the first click's snapshot is the one to keep.
            changed_during_press_ = false;
            mouse_.shape_finished = true;
            DoNewObject(handle);
            mouse_.polyline = -1;
            mouse_.creating = vokNone;
        }
        Update();
        return;
    }
    mouse_.creating = vokPolyline;
    default_object_.Kind = vokPolyline;
    default_object_.SetRect(kGrowingRect);
    changed_during_press_ = true;
    mouse_.polyline = AddObject(default_object_);
    records_[mouse_.polyline]->PolyPoints.clear();
    add_point(point);
    UnselectAll();
    Update();
}

void TImageVectorView::PressSelect(TPoint point, TShiftState shift) {
    if (!shift.Has(ssDouble)) {
        SelectionGripAt(point.X, point.Y, mouse_.grip);
        if ((mouse_.grip == kNoGrip || mouse_.grip == kGripMove) && SelectOnMouseDown) {
            SelectAt(point, shift, /*deferrable=*/true);
            SelectionGripAt(point.X, point.Y, mouse_.grip);
        }
        if (mouse_.grip != kNoGrip)
            for (int handle : selection_) records_[handle]->SavedRect = records_[handle]->Rect();
        return;
    }
    double distance = 0;
    const TPoint b = ToBitmap(point);
    const int h = FindObjectAt(b.X, b.Y, true, distance);
    if (h < 0) return;
    DoObjectDblClick(h);
    if (!IsTextKind(records_[h]->Kind) || distance != 0) return;
    const bool was_selected = IsSelected(h);
    for (int other : std::vector<int>(selection_))
        if (other != h) DoUserDeselectObject(other);
    selection_ = {h};
    if (!was_selected) DoUserSelectObject(h);
    StartTextEdit(h);
    Update();
}

void TImageVectorView::DeselectAllByUser() {
    for (int handle : std::vector<int>(selection_)) DoUserDeselectObject(handle);
    UnselectAll();
}

void TImageVectorView::SelectAt(TPoint point, TShiftState shift, bool deferrable) {
    double distance = 0;
    const TPoint b = ToBitmap(point);
    const int h = FindObjectAt(b.X, b.Y, true, distance);
    if (h < 0) {
        if (!shift.Has(ssShift)) DeselectAllByUser();
        return;
    }
    const bool selected = IsSelected(h);
    if (selected && SelectOnMouseDown && deferrable) {
        mouse_.deferred = true;
    } else if (!selected) {
        if (!shift.Has(ssShift)) DeselectAllByUser();
        SelectObject(h);
        DoUserSelectObject(h);
    } else if (shift.Has(ssShift)) {
        DoUserDeselectObject(h);
        Unselect(h);
    } else {
        for (int other : std::vector<int>(selection_))
            if (other != h) DoUserDeselectObject(other);
        selection_ = {h};
        if (OnSelectObject) OnSelectObject(this);
    }
    Update();
}

int TImageVectorView::CustomObjectAt(TPoint client) {
    double distance = 0;
    const int h = FindObjectAtClient(client.X, client.Y, distance);
    if (h < 0 || distance != 0) return -1;
    const TVectObject& o = *records_[h];
    return o.Kind == vokCustom && o.CustomObject ? h : -1;
}

// ==== Move ====

void TImageVectorView::MouseMove(TShiftState shift, TPoint point) {
    if (mouse_.skip_next_move) {
        mouse_.skip_next_move = false;
        return;
    }
    HideMeasureHint();
    TImageView::MouseMove(shift, point);
    PointerPosition = point;
    const TPoint clamped = ClampToImage(point);
    const bool captured = mouse_.captured && shift.Has(ssLeft);
    if (captured && mouse_.creating != vokNone) {
        DragCreation(point, clamped, shift);
    } else if (captured && mouse_.grip != kNoGrip) {
        DragGrip(clamped, shift);
    } else if (captured && mouse_modes_.Has(vmiEditPolyline)) {
        AutoScrollAtEdge();
        if (mouse_.dragged_point >= 0) DragPolylinePoint(clamped);
    } else if (captured && mouse_modes_.Has(vmiSelectObjects) && AllowRubberBand) {
        DragRubberBand(clamped, shift);
    } else if (!captured) {
        HoverWithoutButton(point, shift);
    }
    ShowMeasureHint(PointerPosition.X, PointerPosition.Y);
    FollowCustomObjects(point, shift);
}

void TImageVectorView::DragCreation(TPoint pointer, TPoint clamped, TShiftState shift) {
    using Rubber = Interaction::Rubber;
    DragInProgress = true;
    const TVectObjectKind kind = mouse_.creating;
    if (kind != vokPolyline) AutoScrollAtEdge();
    if (kind != vokPolyline && kind != vokAngle && !default_object_.Flags.Has(vofSizeable)) {
        // An object that cannot be sized follows the pointer, and the release makes it at its default size.
        mouse_.anchor = mouse_.current = clamped;
        return;
    }
    TPoint p = clamped;
    switch (kind) {
        case vokLine:
        case vokLineLabel:
            if (mouse_modes_.Has(vmiMeasureDrag)) {
                p = pointer;
                hint_.visible = true;
            }
            if (shift.Has(ssCtrl)) SnapToAxisOrDiagonal(mouse_.anchor, p);
            mouse_.current = p;
            mouse_.rubber = Rubber::Line;
            break;
        case vokBox:
        case vokEllipse:
        case vokCustom:
            if (shift.Has(ssCtrl)) {
                const int dx = p.X - mouse_.anchor.X, dy = p.Y - mouse_.anchor.Y;
                const int d = std::abs(dx) > std::abs(dy) ? dx : dy;
                p = mouse_.anchor + TPoint{d, d};
            }
            mouse_.current = p;
            mouse_.rubber = kind == vokEllipse ? Rubber::Ellipse : Rubber::Box;
            break;
        case vokBitmap: {
            mouse_.current = p;
            const TRasterBitmap* image = GetSharedBitmap(default_object_.BitmapIndex);
            if ((shift.Has(ssAlt) || ForceAspect || default_object_.KeepAspect) && image && image->Width() > 0)
                mouse_.current.Y = int(std::trunc(mouse_.anchor.Y + double(image->Height()) / image->Width() *
                                                                        (mouse_.current.X - mouse_.anchor.X)));
            mouse_.rubber = Rubber::Box;
            break;
        }
        case vokText:
        case vokMemo:
            mouse_.current = p;
            mouse_.rubber = Rubber::Box;
            break;
        case vokRuler:
            if (shift.Has(ssCtrl)) SnapToAxisOrDiagonal(mouse_.anchor, p);
            mouse_.current = p;
            Update();
            return;
        case vokPolyline: {
            const TPoint last = AllowOutsideImage ? PointerPosition : clamped;
            mouse_.polyline_last = last;
            const TPoint b = ToBitmap(last);
            AddPolylinePoint(mouse_.polyline, b.X, b.Y);
            Update();
            return;
        }
        case vokAngle:
            mouse_.current = p;
            Update();
            return;
        default: return;
    }
    mouse_.rubber_from = mouse_.anchor;
    mouse_.rubber_to = mouse_.current;
    Invalidate();
}

TPoint TImageVectorView::GripOffset(TPoint pointer) {
    const double fx = 100.0 / ZoomX(), fy = 100.0 / ZoomY();
    const TPoint total{int(std::trunc((pointer.X - mouse_.anchor.X) * fx)),
                       int(std::trunc((pointer.Y - mouse_.anchor.Y) * fy))};
    const TPoint step = total - mouse_.moved;
    mouse_.moved = total;
    return step;
}

void TImageVectorView::DragGrip(TPoint pointer, TShiftState shift) {
    DoVectorialChanging();
    DragInProgress = true;
    AutoScrollAtEdge();
    const int grip = mouse_.grip;
    if (!selection_.empty() && shift.Has(ssCtrl) && (grip == kGripStart || grip == kGripEnd)) {
        TVectObject& first = *records_[selection_[0]];
        if (IsSegmentKind(first.Kind)) {
            // The dragged end snaps onto an axis or a diagonal through the other end, and the pointer with it.
            const TPoint other = grip == kGripStart ? TPoint{first.X2, first.Y2} : TPoint{first.X1, first.Y1};
            TPoint end = grip == kGripStart ? TPoint{first.X1, first.Y1} : TPoint{first.X2, first.Y2};
            SnapToAxisOrDiagonal(other, end);
            if (grip == kGripStart)
                first.X1 = end.X, first.Y1 = end.Y;
            else
                first.X2 = end.X, first.Y2 = end.Y;
            SnapToAxisOrDiagonal({BitmapToScreenX(other.X), BitmapToScreenY(other.Y)}, pointer);
        }
    }
    TPoint step = GripOffset(pointer);
    for (int handle : std::vector<int>(selection_)) {
        TVectObject& o = *records_[handle];
        const bool keep = shift.Has(ssAlt) || ForceAspect || o.KeepAspect;
        DoObjectMoveResize(handle, grip, step.X, step.Y);
        if (o.Flags.Has(vofSizeable)) {
            ResizeObject(handle, grip, step.X, step.Y, keep);
            if (o.Kind == vokAngle && grip >= kGripAngle1 && grip <= kGripAngle3) {
                TPoint& p = o.AnglePoints[grip - kGripAngle1];
                if (Placed(p)) p = p + step;
            }
        }
        if (o.Flags.Has(vofMovable) && grip == kGripMove) {
            bool inside = AllowMoveOutside;
            if (!inside) {
                TRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
                for (int s : selection_) {
                    const TRect r = records_[s]->Rect().Normalized();
                    bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top),
                              std::max(bounds.Right, r.Right), std::max(bounds.Bottom, r.Bottom)};
                }
                inside = bounds.Left + step.X >= 0 && bounds.Top + step.Y >= 0 &&
                         bounds.Right + step.X < ImageWidth() && bounds.Bottom + step.Y < ImageHeight();
            }
            if (inside) MoveObject(handle, step.X, step.Y);
        }
    }
    Update();
}

void TImageVectorView::DragPolylinePoint(TPoint pointer) {
    // A handler may have changed the selection since the press.
    if (selection_.size() != 1 || records_[selection_[0]]->Kind != vokPolyline) return;
    TVectObject& o = *records_[selection_[0]];
    if (size_t(mouse_.dragged_point) >= o.PolyPoints.size()) return;
    DoVectorialChanging();
    GripOffset(pointer);
    // The pointer moves in bitmap pixels, the point in the polyline's own space, which the resize may have scaled.
    const double sx = PolyScale(o.X1, o.X2, o.PolyBase.Left, o.PolyBase.Right);
    const double sy = PolyScale(o.Y1, o.Y2, o.PolyBase.Top, o.PolyBase.Bottom);
    auto client_bounds = [&] {
        const TRect r = o.Rect().Normalized();
        return TRect{BitmapToScreenX(r.Left - kPolylineRedrawMargin), BitmapToScreenY(r.Top - kPolylineRedrawMargin),
                     BitmapToScreenX(r.Right + kPolylineRedrawMargin) + 1,
                     BitmapToScreenY(r.Bottom + kPolylineRedrawMargin) + 1};
    };
    const TRect before = client_bounds();
    o.PolyPoints[mouse_.dragged_point] = mouse_.dragged_origin + TPoint{RoundEven(mouse_.moved.X / (sx == 0 ? 1 : sx)),
                                                                        RoundEven(mouse_.moved.Y / (sy == 0 ? 1 : sy))};
    // Mapped through the scale of the press, so that the point stays under the pointer while the bounds follow.
    UpdatePolylineBounds(o);
    mouse_.point_changed = true;
    const TRect after = client_bounds();
    InvalidateRectangle({std::min(before.Left, after.Left), std::min(before.Top, after.Top),
                         std::max(before.Right, after.Right), std::max(before.Bottom, after.Bottom)});
}

void TImageVectorView::DragRubberBand(TPoint pointer, TShiftState shift) {
    AutoScrollAtEdge();
    mouse_.current = pointer;
    if (!shift.Has(ssShift)) selection_.clear();
    const TRect band =
        TRect{ToBitmap(mouse_.anchor).X, ToBitmap(mouse_.anchor).Y, ToBitmap(pointer).X, ToBitmap(pointer).Y}
            .Normalized();
    for (int handle : object_list_) {
        const TRect r = records_[handle]->Rect().Normalized();
        if (r.Left >= band.Left && r.Right <= band.Right && r.Top >= band.Top && r.Bottom <= band.Bottom &&
            !IsSelected(handle))
            AddToSelection(handle);
    }
    if (OnSelectObject) OnSelectObject(this);
    mouse_.rubber = Interaction::Rubber::Box;
    mouse_.rubber_from = mouse_.anchor;
    mouse_.rubber_to = pointer;
    Update();
}

void TImageVectorView::HoverWithoutButton(TPoint pointer, TShiftState shift) {
    if (mouse_.polyline >= 0) {
        TPoint p = pointer;
        if (shift.Has(ssCtrl)) SnapToAxisOrDiagonal(mouse_.polyline_last, p);
        if (mouse_modes_.Has(vmiMeasureDrag)) hint_.visible = true;
        mouse_.rubber = Interaction::Rubber::Line;
        mouse_.rubber_from = mouse_.polyline_last;
        mouse_.rubber_to = p;
        Invalidate();
    } else if (mouse_.angle >= 0) {
        mouse_.current = ClampToImage(pointer);
        Update();
    } else {
        double distance = 0;
        const TPoint b = ToBitmap(pointer);
        DoObjectOver(FindObjectAt(b.X, b.Y, false, distance));
    }
    if (mouse_modes_.Has(vmiEditPolyline)) {
        if (PolylinePointAt(pointer.X, pointer.Y) >= 0)
            SetTempCursor(shift.Has(ssCtrl) ? crSelectCrossSubtract : crMove);
        else if (PolylineSegmentAt(pointer.X, pointer.Y) >= 0)
            SetTempCursor(crSelectCrossAdd);
        else
            RestoreCursor();
    }
    if (mouse_modes_.Has(vmiSelectObjects)) {
        int grip = kNoGrip;
        SelectionGripAt(pointer.X, pointer.Y, grip);
        switch (grip) {
            case kNoGrip: RestoreCursor(); break;
            case kGripStart:
            case kGripEnd: SetTempCursor(crMoveDiagonal2); break;
            case kGripMove: SetTempCursor(crMove); break;
            case kGripSideX1:
            case kGripSideX2: SetTempCursor(crMoveHorizontal); break;
            case kGripSideY1:
            case kGripSideY2: SetTempCursor(crMoveVertical); break;
            default: SetTempCursor(crMoveDiagonal1); break;
        }
    }
}

void TImageVectorView::FollowCustomObjects(TPoint pointer, TShiftState shift) {
    const int custom = CustomObjectAt(pointer);
    if (custom != mouse_.hovered_custom) {
        if (const TVectObject* old = std::as_const(*this).GetObjectRecord(mouse_.hovered_custom);
            old && old->CustomObject)
            old->CustomObject->MouseLeave();
        if (custom >= 0) records_[custom]->CustomObject->MouseEnter();
        mouse_.hovered_custom = custom;
    }
    if (custom >= 0) records_[custom]->CustomObject->MouseMove(shift, pointer.X, pointer.Y);
}

// ==== Release ====

void TImageVectorView::MouseUp(TMouseButton button, TShiftState shift, TPoint point) {
    TImageView::MouseUp(button, shift, point);
    mouse_.skip_next_move = shift.Has(ssDouble);
    mouse_.captured = false;
    const bool still = ClampToImage(point) == mouse_.anchor;
    const bool polyline_by_clicks = mouse_.polyline >= 0 && PolylineClosingMode != 2;
    if (button == mbLeft && mouse_.shape_finished) {
        mouse_.rubber = Interaction::Rubber::None;
        Invalidate();
    }
    if (button == mbLeft && !polyline_by_clicks && mouse_.angle < 0 && !mouse_.shape_finished) {
        if (editing_handle_ >= 0 && records_[editing_handle_]->Kind == vokText) {
            EndPressUndo();
            return;
        }
        const bool acts = (still && !mouse_modes_.Has(vmiNoClickCreate)) || !still ||
                          mouse_modes_.HasAny({vmiSelectObjects, vmiMeasureLength, vmiMeasureArea});
        if (acts) {
            if (mouse_.creating != vokNone) {
                FinishCreation();
            } else if ((mouse_.grip != kNoGrip && (mouse_.moved != TPoint{} || mouse_.grip != kGripMove)) ||
                       !mouse_modes_.HasAny({vmiSelectObjects, vmiEditPolyline}) || mouse_.current != mouse_.anchor) {
                InvalidateHitBoxes();
                if (mouse_.grip != kNoGrip)
                    for (int handle : selection_) {
                        TVectObject& o = *records_[handle];
                        if (!KeepsDrawnPoints(o.Kind)) SortRectCorners(o.X1, o.Y1, o.X2, o.Y2);
                    }
                DoVectorialChanged();
            } else if (!SelectOnMouseDown || mouse_.deferred) {
                SelectAt(point, shift, /*deferrable=*/false);
            }
            if (mouse_modes_.Has(vmiEditPolyline)) FinishPolylineEditing(point, shift);
            Update();
            mouse_.creating = vokNone;
            mouse_.grip = kNoGrip;
            mouse_.rubber = Interaction::Rubber::None;
            if (DragInProgress) {
                DragInProgress = false;
                Invalidate();
            }
        }
        if (mouse_modes_.Has(vmiSelectObjects)) {
            double distance = 0;
            const TPoint b = ToBitmap(point);
            if (const int h = FindObjectAt(b.X, b.Y, true, distance); h >= 0) DoObjectClick(h);
        }
    }
    if (button == mbLeft) EndPressUndo();
    if (const int custom = CustomObjectAt(point); custom >= 0)
        records_[custom]->CustomObject->MouseUp(button, shift, point.X, point.Y);
    ShowMeasureHint(point.X, point.Y);
}

void TImageVectorView::FinishCreation() {
    const TVectObjectKind kind = mouse_.creating;
    if (kind == vokPolyline) {
        // Ending a polyline by the release after a drag finishes the one drawn, rather than adding another.
        const int handle = mouse_.polyline;
        mouse_.polyline = -1;
        if (handle < 0) return;
        default_object_.SetRect(records_[handle]->Rect());
        SelectObject(handle);
        DoVectorialChanged();
        DoNewObject(handle);
        return;
    }
    if (mouse_.anchor == mouse_.current) {
        const int w = default_object_.X2 - default_object_.X1, h = default_object_.Y2 - default_object_.Y1;
        TPoint at = ToBitmap(mouse_.anchor);
        if (CenterNewObjects) at = at - TPoint{w / 2, h / 2};
        default_object_.SetRect({at.X, at.Y, at.X + w, at.Y + h});
    } else {
        const TPoint a = ToBitmap(mouse_.anchor), b = ToBitmap(mouse_.current);
        default_object_.SetRect({a.X, a.Y, b.X, b.Y});
        // The next click makes an object of this size, which an area keeps with its corners in order.
        if (!KeepsDrawnPoints(kind))
            SortRectCorners(default_object_.X1, default_object_.Y1, default_object_.X2, default_object_.Y2);
    }
    default_object_.Kind = kind;
    if (mouse_modes_.Has(vmiMeasureDrag)) {
        HideMeasureHint();
        hint_.visible = false;
        if (OnDragLenEnd) OnDragLenEnd(this, hint_.last_value);
        return;
    }
    DoVectorialChanging();
    const int handle = AddObject(default_object_);
    selection_.clear();
    DoNewObject(handle);
    SelectObject(handle);
    changed_during_press_ = true;
    if (EditNewText && IsTextKind(kind))
        StartTextEdit(handle);
    else
        DoVectorialChanged();
}

void TImageVectorView::FinishPolylineEditing(TPoint point, TShiftState shift) {
    const bool one_polyline = selection_.size() == 1 && records_[selection_[0]]->Kind == vokPolyline;
    if (!one_polyline) {
        mouse_.dragged_point = mouse_.insert_segment = -1;
        return;
    }
    TVectObject& o = *records_[selection_[0]];
    if (mouse_.dragged_point >= 0) {
        if (shift.Has(ssCtrl) && o.PolyPoints.size() > 2) {
            o.PolyPoints.erase(o.PolyPoints.begin() + mouse_.dragged_point);
            mouse_.point_changed = true;
        }
        UpdatePolylineBounds(o);
    }
    if (mouse_.insert_segment >= 0 && size_t(mouse_.insert_segment) < o.PolyPoints.size()) {
        const double sx = PolyScale(o.X1, o.X2, o.PolyBase.Left, o.PolyBase.Right);
        const double sy = PolyScale(o.Y1, o.Y2, o.PolyBase.Top, o.PolyBase.Bottom);
        const TPoint b = ToBitmap(AllowOutsideImage ? point : ClampToImage(point));
        const TPoint own{RoundEven((b.X + o.PolyBase.Left * sx - o.X1) / sx),
                         RoundEven((b.Y + o.PolyBase.Top * sy - o.Y1) / sy)};
        o.PolyPoints.insert(o.PolyPoints.begin() + mouse_.insert_segment + 1, own);
        UpdatePolylineBounds(o);
        mouse_.point_changed = true;
    }
    mouse_.insert_segment = -1;
    mouse_.dragged_point = -1;
    // Points that moved, came or went are a change like a grip's, and keep the press's undo snapshot.
    if (mouse_.point_changed) {
        mouse_.point_changed = false;
        DoVectorialChanged();
    }
}

// ==== Keys ====

bool TImageVectorView::KeyDown(const KeyStroke& key) {
    if (key.Key == Qt::Key_Escape && editing_handle_ >= 0) {
        EndTextEdit();
    } else if (key.Key == Qt::Key_F2 && !selection_.empty() && IsTextKind(records_[selection_[0]]->Kind)) {
        StartTextEdit(selection_[0]);
    }
    bool used = TImageView::KeyDown(key);
    if (selection_.size() == 1) {
        TVectObject& o = *records_[selection_[0]];
        if (o.Kind == vokCustom && o.CustomObject) {
            o.CustomObject->KeyDown(int(key.Key), key.Shift);
            used = true;
        }
    }
    return used || key.Key == Qt::Key_Escape || key.Key == Qt::Key_F2;
}

// ==== Drawn over the window ====

void TImageVectorView::PaintOverBackBuffer(TCanvas& canvas) {
    TImageView::PaintOverBackBuffer(canvas);
    using Rubber = Interaction::Rubber;
    if (mouse_.rubber != Rubber::None && (mouse_.captured || mouse_.polyline >= 0)) {
        canvas.Pen = {.Color = clBlack, .Width = 1, .Style = psSolid, .Mode = pmNot};
        canvas.Brush.Style = bsClear;
        const TPoint a = mouse_.rubber_from, b = mouse_.rubber_to;
        if (mouse_.rubber == Rubber::Line) {
            const std::array points{a, b};
            canvas.Polyline(points);
        } else if (mouse_.rubber == Rubber::Box) {
            canvas.Rectangle(TRect{a.X, a.Y, b.X, b.Y}.Normalized());
        } else {
            canvas.Ellipse(TRect{a.X, a.Y, b.X, b.Y}.Normalized());
        }
        canvas.Pen.Mode = pmCopy;
    }
    if (hint_.shown) {
        const TFont font{.Name = u"Arial", .Height = -11, .Style = {fsBold}, .Color = clBlack};
        const TBrush brush{.Color = 0x60FFFF, .Style = bsSolid};
        DrawHintBox(canvas, hint_.at.X, hint_.at.Y, hint_.text, font, brush, hint_.saved,
                    {GetViewWidth(), GetViewHeight()}, 0x808080, 0xFFFFFF);
    }
}

void TImageVectorView::DrawCreationPreview(TBitmap& bitmap) {
    if (mouse_.creating == vokRuler && mouse_.captured && DragInProgress) {
        TVectObject ruler;
        CopyPlainFields(default_object_, ruler);
        if (default_object_.Font) ruler.Font = std::make_unique<TLogFont>(*default_object_.Font);
        ruler.Kind = vokRuler;
        const TPoint a = ToBitmap(mouse_.anchor), b = ToBitmap(mouse_.current);
        ruler.SetRect({a.X, a.Y, b.X, b.Y});
        DrawObject(ruler, kDefaultObject, false, 1, nullptr, true, true, bitmap);
    }
    if (TVectObject* angle = GetObjectRecord(mouse_.angle); angle && mouse_.angle >= 0) {
        const auto saved = angle->AnglePoints;
        for (TPoint& p : angle->AnglePoints)
            if (!Placed(p)) {
                p = ToBitmap(mouse_.current);
                break;
            }
        DrawObject(*angle, mouse_.angle, false, 1, nullptr, true, false, bitmap);
        angle->AnglePoints = saved;
    }
}

}  // namespace reelpost::image
