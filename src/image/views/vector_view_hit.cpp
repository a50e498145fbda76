#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "image/core/drawing/raster_canvas.h"
#include "image/core/support/hit_testing.h"
#include "image/views/vector_view.h"

namespace reelpost::image {

namespace {

using std::numbers::pi;

constexpr uint8_t kGripTransparency = 180;
/// How near a press must come to a polyline's point or segment.
constexpr int kPointReach = 3;
constexpr double kSegmentReach = 1.5;

bool IsSegmentKind(TVectObjectKind kind) { return kind == vokLine || kind == vokRuler || kind == vokLineLabel; }

constexpr double kMostEllipseSegments = 1 << 16;

bool PointInEllipse(TPoint p, TPoint centre, int rx, int ry) {
    const double dx = double(p.X - centre.X) / rx, dy = double(p.Y - centre.Y) / ry;
    return dx * dx + dy * dy <= 1;
}

/// To the outline of an ellipse, or with `filled` to the nearest of its spokes.
double EllipseDistance(const TVectObject& o, TPoint p, bool filled) {
    const int rx = (o.X2 - o.X1) / 2, ry = (o.Y2 - o.Y1) / 2;
    const TPoint centre{o.X1 + rx, o.Y1 + ry};
    double segments = std::trunc(2 * pi * std::min(rx, ry));
    if (!filled) segments = std::trunc(segments / 8);
    // Past some size more segments change nothing but the time; inside so fine a fan every point is on a spoke.
    if (segments > kMostEllipseSegments) {
        if (filled && PointInEllipse(p, centre, rx, ry)) return 0;
        segments = kMostEllipseSegments;
    }
    const int n = std::max(int(segments), 2);
    auto at = [&](int i) {
        const double a = 2 * pi * i / n;
        return TPoint{centre.X + int(std::trunc(rx * std::cos(a))), centre.Y + int(std::trunc(ry * std::sin(a)))};
    };
    double best = kFarAway;
    for (int i = 0; i < n; ++i) {
        const double d =
            filled ? std::trunc(PointToSegmentDistance(p, centre, at(i))) : PointToSegmentDistance(p, at(i), at(i + 1));
        best = std::min(best, d);
    }
    return best;
}

double RectDistance(const TRect& corners, TPoint p, bool inside_counts) {
    const TRect r = corners.Normalized();
    if (inside_counts && PointInsideRect(p, r)) return 0;
    const TPoint a{r.Left, r.Top}, b{r.Right, r.Top}, c{r.Right, r.Bottom}, d{r.Left, r.Bottom};
    return std::min({PointToSegmentDistance(p, a, b), PointToSegmentDistance(p, b, c), PointToSegmentDistance(p, c, d),
                     PointToSegmentDistance(p, d, a)});
}

/// No part of the object lies farther out than its rectangle, widened by half the pen for lines: the distance to the
/// rectangle is then a bound below the object's, which spares the exact measure of objects that cannot win.
template <typename Box>
double LowerBound(const Box& o, TPoint p) {
    if (o.kind == vokLineLabel || o.kind == vokAngle || o.kind == vokNone) return 0;
    const TRect& r = o.rect;
    const int dx = std::max({r.Left - p.X, 0, p.X - r.Right}), dy = std::max({r.Top - p.Y, 0, p.Y - r.Bottom});
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    return o.kind == vokLine ? d - std::max(o.pen_width, 1) / 2.0 - 1 : d - 1;
}

}  // namespace

double TImageVectorView::ObjectDistance(const TVectObject& o, int x, int y) const {
    const TPoint p{x, y};
    switch (o.Kind) {
        case vokLine:
        case vokLineLabel: {
            double d = PointToSegmentDistance(p, {o.X1, o.Y1}, {o.X2, o.Y2});
            if (o.PenWidth > 1) d = d < o.PenWidth / 2.0 ? 0 : d - o.PenWidth / 2.0;
            if (o.Kind == vokLineLabel && !o.Text.empty()) d = std::min(d, RectDistance(o.LabelRect, p, true));
            return d;
        }
        case vokEllipse: return EllipseDistance(o, p, o.BrushStyle != bsClear);
        case vokArc: return EllipseDistance(o, p, false);
        case vokRuler: return PointToSegmentDistance(p, {o.X1, o.Y1}, {o.X2, o.Y2});
        case vokPolyline: {
            std::vector<TPoint> mapped;
            for (TPoint point : o.PolyPoints) mapped.push_back(o.MapPolyPoint(point));
            if (o.PolyClosed && o.BrushStyle != bsClear && PointInPolygon(p, mapped)) return 0;
            if (mapped.size() == 1) return PointDistance(p, mapped[0]);
            return PointToPolylineDistance(p, mapped, {});
        }
        case vokAngle: {
            std::vector<TPoint> placed;
            for (TPoint point : o.AnglePoints)
                if (point.X != kUnplacedAnglePoint && point.Y != kUnplacedAnglePoint) placed.push_back(point);
            if (placed.size() == 1) return PointDistance(p, placed[0]);
            return PointToPolylineDistance(p, placed, {});
        }
        case vokBox: return RectDistance(o.Rect(), p, o.BrushStyle != bsClear || SelectBoxInterior);
        case vokBitmap:
        case vokText:
        case vokMemo:
        case vokCustom: return RectDistance(o.Rect(), p, true);
        case vokNone: break;
    }
    return -1;
}

void TImageVectorView::BuildHitBoxes() {
    hit_boxes_.resize(object_list_.size());
    for (size_t i = 0; i < object_list_.size(); ++i) {
        const TVectObject& o = *records_[object_list_[i]];
        hit_boxes_[i] = {o.Rect().Normalized(), object_list_[i], o.PenWidth, o.Kind, o.Flags};
    }
    hit_boxes_valid_ = true;
}

int TImageVectorView::FindObjectAt(int x, int y, bool selectable_only, double& distance) {
    const TRect visible{ScreenToBitmapX(0), ScreenToBitmapY(0), ScreenToBitmapX(GetViewWidth()),
                        ScreenToBitmapY(GetViewHeight())};
    if (!hit_boxes_valid_ || hit_boxes_.size() != object_list_.size()) BuildHitBoxes();
    double best = INT_MAX;
    int found = kNoObject;
    for (auto it = hit_boxes_.rbegin(); it != hit_boxes_.rend(); ++it) {
        const HitBox& box = *it;
        if (!box.flags.Has(vofVisible) || (selectable_only && !box.flags.Has(vofSelectable))) continue;
        if (!RectsOverlap(box.rect, visible) || LowerBound(box, {x, y}) >= best) continue;
        const double d = ObjectDistance(*records_[box.handle], x, y);
        if (d < 0 || d >= best) continue;
        best = d;
        found = box.handle;
    }
    distance = best;
    const double per_client_pixel = 100.0 / std::max(ZoomX(), 1e-9);
    if (found != kNoObject && HitTolerance >= 0 && best > HitTolerance * per_client_pixel) return kNoObject;
    return found;
}

int TImageVectorView::FindObjectAtClient(int x, int y, double& distance) {
    return FindObjectAt(ScreenToBitmapX(x), ScreenToBitmapY(y), false, distance);
}

std::vector<std::pair<TPoint, int>> TImageVectorView::GripPoints(const TVectObject& o) const {
    std::vector<std::pair<TPoint, int>> grips;
    if (o.Kind == vokAngle) {
        for (int i = 0; i < 3; ++i) grips.push_back({ToClient(o.AnglePoints[i], true, 1), kGripAngle1 + i});
        return grips;
    }
    const TPoint a = ToClient({o.X1, o.Y1}, true, 1), b = ToClient({o.X2, o.Y2}, true, 1);
    grips.push_back({a, kGripStart});
    grips.push_back({b, kGripEnd});
    if (IsSegmentKind(o.Kind)) return grips;
    const int mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
    grips.push_back({{b.X, a.Y}, kGripTopRight});
    grips.push_back({{a.X, b.Y}, kGripBottomLeft});
    grips.push_back({{a.X, my}, kGripSideX1});
    grips.push_back({{b.X, my}, kGripSideX2});
    grips.push_back({{mx, a.Y}, kGripSideY1});
    grips.push_back({{mx, b.Y}, kGripSideY2});
    return grips;
}

bool TImageVectorView::OnGrip(TPoint p, TPoint grip) const {
    const int r = GripRadius();
    return p.X >= grip.X - r && p.X < grip.X + r && p.Y >= grip.Y - r && p.Y < grip.Y + r;
}

int TImageVectorView::SelectionGripAt(int x, int y, int& grip) const {
    const TPoint p{x, y};
    const TRect visible{0, 0, GetViewWidth(), GetViewHeight()};
    for (size_t i = 0; i < selection_.size(); ++i) {
        const TVectObject& o = *records_[selection_[i]];
        const TRect client =
            TRect{ToClient({o.X1, o.Y1}, true, 1).X - o.PenWidth, ToClient({o.X1, o.Y1}, true, 1).Y - o.PenWidth,
                  ToClient({o.X2, o.Y2}, true, 1).X + o.PenWidth, ToClient({o.X2, o.Y2}, true, 1).Y + o.PenWidth}
                .Normalized();
        if (!RectsOverlap(client, visible) && o.Kind != vokAngle) continue;
        int code = kNoGrip;
        const auto grips = GripPoints(o);
        if (o.Kind == vokAngle) {
            code = kGripMove;
            for (const auto& [point, c] : grips)
                if (OnGrip(p, point)) {
                    code = c;
                    break;
                }
        } else {
            if (OnGrip(p, grips[0].first))
                code = kGripStart;
            else if (OnGrip(p, grips[1].first))
                code = kGripEnd;
            else {
                const TRect ordered = o.Rect().Normalized();
                const TPoint centre =
                    ToClient({(ordered.Left + ordered.Right) / 2, (ordered.Top + ordered.Bottom) / 2}, true, 1);
                const double d = ObjectDistance(o, ScreenToBitmapX(x), ScreenToBitmapY(y));
                if ((!ShowCenterGrip && d >= 0 && d < 1) || (ShowCenterGrip && OnGrip(p, centre))) code = kGripMove;
            }
            for (size_t g = 2; g < grips.size(); ++g)
                if (OnGrip(p, grips[g].first)) {
                    code = grips[g].second;
                    break;
                }
            if (o.Kind == vokLineLabel && PointInsideRect({ScreenToBitmapX(x), ScreenToBitmapY(y)}, o.LabelRect))
                code = kGripEnd;
        }
        if (code != kNoGrip && !o.Flags.Has(vofSizeable)) code = kGripMove;
        if (code != kNoGrip) {
            grip = code;
            return int(i);
        }
    }
    grip = kNoGrip;
    return kNoGripObject;
}

int TImageVectorView::PolylinePointAt(int x, int y) const {
    if (selection_.size() != 1 || records_[selection_[0]]->Kind != vokPolyline) return -1;
    const auto& points = records_[selection_[0]]->ScreenPoints;
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(x - points[i].X) <= kPointReach && std::abs(y - points[i].Y) <= kPointReach) return int(i);
    return -1;
}

int TImageVectorView::PolylineSegmentAt(int x, int y) const {
    if (selection_.size() != 1 || records_[selection_[0]]->Kind != vokPolyline) return -1;
    const TVectObject& o = *records_[selection_[0]];
    const auto& points = o.ScreenPoints;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (PointToSegmentDistance({x, y}, points[i], points[i + 1]) < kSegmentReach) return int(i);
    if (o.PolyClosed && points.size() > 1 &&
        PointToSegmentDistance({x, y}, points.back(), points.front()) < kSegmentReach)
        return int(points.size()) - 1;
    return -1;
}

void TImageVectorView::DrawObjectGrips(TCanvas& canvas, const TVectObject& o) {
    if (!o.Flags.Has(vofSelectable)) return;
    const int r = GripRadius();
    TRasterCanvas smooth(canvas, true, true);
    auto draw_grip = [&](TPoint at) {
        if (grip_image_.Graphic()) {
            canvas.Draw(at.X - grip_image_.Width() / 2, at.Y - grip_image_.Height() / 2, *grip_image_.Graphic());
            return;
        }
        smooth.Pen.SetColor(GripPen.Color);
        smooth.Pen.SetStyle(GripPen.Style);
        smooth.Pen.SetMode(GripPen.Mode);
        smooth.Pen.SetWidth(float(GripPen.Width));
        smooth.Brush.SetColor(GripBrush.Color);
        smooth.Brush.SetStyle(GripBrush.Style);
        smooth.Pen.Transparency = smooth.Brush.Transparency = kGripTransparency;
        const TRect box{at.X - r, at.Y - r, at.X + r, at.Y + r};
        if (GripShape == 0)
            smooth.Rectangle(box);
        else
            smooth.Ellipse(box);
    };
    for (const auto& [point, code] : GripPoints(o)) draw_grip(point);
    if (ShowCenterGrip) {
        const TRect ordered = o.Rect().Normalized();
        const TPoint c = ToClient({(ordered.Left + ordered.Right) / 2, (ordered.Top + ordered.Bottom) / 2}, true, 1);
        smooth.Pen.SetWidth(1);
        const std::array<TPoint, 5> diamond{TPoint{c.X, c.Y - r}, TPoint{c.X + r, c.Y}, TPoint{c.X, c.Y + r},
                                            TPoint{c.X - r, c.Y}, TPoint{c.X, c.Y - r}};
        smooth.Polyline(diamond);
    }
}

}  // namespace reelpost::image
