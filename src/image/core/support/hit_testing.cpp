#include "image/core/support/hit_testing.h"

#include "image/core/support/plane_vector.h"
#include "platform/base/rounding.h"

namespace reelpost::image {
namespace {

constexpr double kReach = 45000;

double DistanceToEnd(TPoint p, TPoint end) {
    const PlaneVector way(p, end);
    return std::abs(way.x) > kReach || std::abs(way.y) > kReach ? kFarAway : way.Length();
}

}  // namespace

TRectContainment RectContainment(const TRect& outer, const TRect& inner) {
    const int corners_inside = PointInsideRect(inner.TopLeft(), outer) + PointInsideRect(inner.BottomRight(), outer) +
                               PointInsideRect({inner.Right, inner.Top}, outer) +
                               PointInsideRect({inner.Left, inner.Bottom}, outer);
    if (corners_inside == 0) return rcOutside;
    return corners_inside == 4 ? rcInside : rcPartlyInside;
}

double PointDistance(TPoint a, TPoint b) { return PlaneVector(a, b).Length(); }

double PointToLineDistance(TPoint p, TPoint a, TPoint b) {
    if (a == b) return PointDistance(p, a);
    const PlaneVector line(a, b), way(a, p);
    return std::abs(line.Cross(way)) / line.Length();
}

double PointToSegmentDistance(TPoint p, TPoint a, TPoint b) {
    if (a == b) return PointDistance(p, a);
    const PlaneVector segment(a, b);
    const double along = PlaneVector(a, p).Dot(segment) / segment.Dot(segment);
    if (along > 1) return DistanceToEnd(p, b);
    if (along < 0) return DistanceToEnd(p, a);
    return PointToLineDistance(p, a, b);
}

double PointToPolylineDistance(TPoint p, std::span<const TPoint> points, const TViewMapping& mapping) {
    const auto shown = [&](size_t i) {
        return TPoint{Round(mapping.MapX(points[i].X)), Round(mapping.MapY(points[i].Y))};
    };
    double nearest = kFarAway;
    for (size_t i = 1; i < points.size(); ++i) {
        nearest = std::min(nearest, PointToSegmentDistance(p, shown(i - 1), shown(i)));
    }
    return nearest;
}

bool PointInScaledPolygon(TPoint p, std::span<const TPoint> points, const TViewMapping& mapping) {
    bool inside = false;
    for (size_t i = 0, previous = points.size() - 1; i < points.size(); previous = i++) {
        const double x1 = mapping.MapX(points[i].X), y1 = mapping.MapY(points[i].Y);
        const double x2 = mapping.MapX(points[previous].X), y2 = mapping.MapY(points[previous].Y);
        const bool spans_row = (y1 <= p.Y) != (y2 <= p.Y);
        if (spans_row && p.X < x1 + (x2 - x1) * (p.Y - y1) / (y2 - y1)) inside = !inside;
    }
    return inside;
}

}  // namespace reelpost::image
