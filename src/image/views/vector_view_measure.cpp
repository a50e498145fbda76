#include <cmath>

#include "image/core/mask/raster_mask.h"
#include "image/views/vector_view.h"
#include "platform/base/memory_stream.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {

namespace {

/// A hint coordinate that keeps the one stored.
constexpr int kKeepHintPosition = -999999;

}  // namespace

// ==== Undo ====

void TImageVectorView::SaveUndoOnPress() {
    changed_during_press_ = false;
    press_snapshot_.reset();
    if (!ObjAutoUndo || (ObjUndoMode == raumSeparated && ObjUndoLimit <= 0)) return;
    TMemoryStream snapshot;
    SaveToStreamIEV(snapshot);
    press_snapshot_ = snapshot.Take();
}

// A press that changed nothing must not cost an older snapshot its place, in either list, so the press's snapshot
// joins the list only now.
void TImageVectorView::EndPressUndo() {
    const bool keep = changed_during_press_ || editing_handle_ >= 0;
    if (press_snapshot_ && keep) {
        if (ObjUndoMode == raumShared) {
            // The processing component asks for the objects, and gets them as they were at the press.
            pending_snapshot_ = &*press_snapshot_;
            ScopeExit forget([this] { pending_snapshot_ = nullptr; });
            GetProc().SaveUndo(rauObject);
        } else {
            while (!obj_undo_.empty() && int(obj_undo_.size()) >= ObjUndoLimit) obj_undo_.erase(obj_undo_.begin());
            obj_undo_.push_back(std::move(*press_snapshot_));
            if (GetOnSaveUndo()) GetOnSaveUndo()(this, rauObject);
        }
    }
    press_snapshot_.reset();
}

void TImageVectorView::SaveObjects(TStream& stream) {
    if (pending_snapshot_)
        stream.WriteBytes(*pending_snapshot_);
    else
        SaveToStreamIEV(stream);
}

void TImageVectorView::SaveObjUndo() {
    if (ObjUndoLimit <= 0) return;
    TMemoryStream snapshot;
    SaveToStreamIEV(snapshot);
    while (!obj_undo_.empty() && int(obj_undo_.size()) >= ObjUndoLimit) obj_undo_.erase(obj_undo_.begin());
    obj_undo_.push_back(snapshot.Take());
    if (GetOnSaveUndo()) GetOnSaveUndo()(this, rauObject);
}

void TImageVectorView::DropLastObjUndo() {
    if (!obj_undo_.empty()) obj_undo_.pop_back();
}

bool TImageVectorView::RestoreObjUndo() {
    if (obj_undo_.empty()) return false;
    const Bytes snapshot = std::move(obj_undo_.back());
    obj_undo_.pop_back();
    TMemoryStream stream(snapshot);
    return LoadFromStreamIEV(stream);
}

// ==== Measurement ====

void TImageVectorView::SetScale(double value) {
    measure_scale_ = value;
    RefreshMeasureHint(kKeepHintPosition, kKeepHintPosition);
    Update();
}

// ==== The measure hint ====

double TImageVectorView::MeasureValue(TPoint pointer) const {
    if (mouse_modes_.Has(vmiMeasureArea)) return SelectionArea();
    if (mouse_modes_.Has(vmiMeasureLength)) return SelectionPerimeter();
    return DragLength(mouse_.anchor.X, mouse_.anchor.Y, pointer.X, pointer.Y);
}

void TImageVectorView::ShowMeasureHint(int x, int y) {
    if (!hint_.visible) return;
    if (x == kKeepHintPosition) x = hint_.at.X;
    if (y == kKeepHintPosition) y = hint_.at.Y;
    x = std::max(x, 0), y = std::max(y, 0);
    double value = MeasureValue({x, y});
    if (value == 0) value = hint_.last_value;
    hint_.last_value = value;
    std::u16string text = FormatMeasure(value, unit_);
    if (mouse_modes_.Has(vmiMeasureArea)) text += u"\u00B2";
    if (OnMeasureHint) OnMeasureHint(this, text, value);
    hint_.text = std::move(text);
    hint_.at = {x, y};
    hint_.shown = true;
    Invalidate();
}

void TImageVectorView::HideMeasureHint() {
    if (!hint_.visible || !hint_.shown) return;
    hint_.shown = false;
    Invalidate();
}

void TImageVectorView::RefreshMeasureHint(int x, int y) {
    HideMeasureHint();
    ShowMeasureHint(x, y);
}

double TImageVectorView::SelectionPerimeter() const {
    double ux, uy;
    ComputeUnitScale(ux, uy, unit_);
    const auto points = SelectionPolygon();
    const auto length = [&](TPoint a, TPoint b) { return std::hypot((b.X - a.X) * ux, (b.Y - a.Y) * uy); };
    double total = 0;
    size_t start = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (points[i].X == kPolygonSeparator) {
            start = i + 1;
            continue;
        }
        if (points[i + 1].X == kPolygonSeparator) {
            total += length(points[i], points[start]);
            continue;
        }
        total += length(points[i], points[i + 1]);
    }
    size_t last_start = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].X == kPolygonSeparator) last_start = i + 1;
    const bool drawing = PolygonInProgress();
    if (!drawing && points.size() > 2 && points.back().X != kPolygonSeparator && last_start < points.size())
        total += length(points.back(), points[last_start]);
    if (drawing && MeasureToPointer && !points.empty() && points.back().X != kPolygonSeparator)
        total += length(points.back(), {ScreenToBitmapX(PointerPosition.X), ScreenToBitmapY(PointerPosition.Y)});
    return total;
}

double TImageVectorView::SelectionArea() const {
    double ux, uy;
    ComputeUnitScale(ux, uy, unit_);
    const auto points = SelectionPolygon();
    if (points.size() > 2) {
        double area = 0, polygon = 0;
        size_t start = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].X == kPolygonSeparator) {
                start = i + 1;
                continue;
            }
            const bool last = i + 1 == points.size() || points[i + 1].X == kPolygonSeparator;
            const TPoint next = last ? points[start] : points[i + 1];
            polygon += double(points[i].X - next.X) * (next.Y + points[i].Y) * ux * uy;
            if (last) {
                area += std::abs(polygon / 2);
                polygon = 0;
            }
        }
        return area;
    }
    const TRasterMask& mask = SelectionMask();
    if (mask.IsEmpty() || mask.BitsPerPixel() != 1) return 0;
    int64_t set = 0;
    for (int y = mask.Y1; y <= mask.Y2; ++y)
        for (int x = mask.X1; x <= mask.X2; ++x) set += mask.IsPointInside(x, y) ? 1 : 0;
    return double(set) * ux * uy;
}

double TImageVectorView::DragLength(int ax, int ay, int x, int y) const {
    double ux, uy;
    ComputeUnitScale(ux, uy, unit_);
    const double fx = 100.0 / ZoomX(), fy = 100.0 / ZoomY();
    // Both end pixels count, whichever way the drag went.
    return std::hypot((std::abs(x - ax) + 1) * ux * fx, (std::abs(y - ay) + 1) * uy * fy);
}

}  // namespace reelpost::image
