#pragma once

#include <span>

#include "platform/base/geometry.h"

// Where points and shapes lie relative to each other. Unlike elsewhere, a rectangle here includes all four of its
// edges.

namespace reelpost::image {

constexpr bool PointInsideRect(TPoint p, const TRect& rect) {
    return p.X >= rect.Left && p.X <= rect.Right && p.Y >= rect.Top && p.Y <= rect.Bottom;
}

/// The corners may come in any order.
constexpr bool PointInsideCorners(TPoint p, const TRect& corners) { return PointInsideRect(p, corners.Normalized()); }

/// Whether the two share a pixel. The corners of the first may come in any order.
constexpr bool RectsOverlap(const TRect& corners, const TRect& rect) {
    const TRect a = corners.Normalized();
    return a.Right >= rect.Left && a.Left <= rect.Right && a.Bottom >= rect.Top && a.Top <= rect.Bottom;
}

enum TRectContainment { rcOutside, rcPartlyInside, rcInside };

/// Goes by the corners of `inner`: one that covers `outer`, or crosses it as a band, is `rcOutside`.
TRectContainment RectContainment(const TRect& outer, const TRect& inner);

/// Widens the rectangle as far as needed.
constexpr TRect& RectIncludePoint(TRect& rect, TPoint p) {
    return rect = {std::min(rect.Left, p.X), std::min(rect.Top, p.Y), std::max(rect.Right, p.X),
                   std::max(rect.Bottom, p.Y)};
}

/// How a view shows an image: `Source` appears at `Target`.
struct TViewMapping {
    TPoint Source;
    TPoint Target;
    double ZoomX = 1;
    double ZoomY = 1;

    double MapX(int x) const { return Target.X + (double(x) - Source.X) * ZoomX; }
    double MapY(int y) const { return Target.Y + (double(y) - Source.Y) * ZoomY; }
};

/// The distance of whatever is out of reach.
constexpr double kFarAway = 1000000;

double PointDistance(TPoint a, TPoint b);
/// To the infinite line through `a` and `b`.
double PointToLineDistance(TPoint p, TPoint a, TPoint b);
/// `kFarAway` when the nearest point is an end that lies more than 45000 away along an axis.
double PointToSegmentDistance(TPoint p, TPoint a, TPoint b);
/// From a point in the view to an open polyline in the image; `kFarAway` without a segment.
double PointToPolylineDistance(TPoint p, std::span<const TPoint> points, const TViewMapping& mapping);

/// By the even-odd rule, without the right and bottom edges. The polygon is mapped into the view, where `p` lies.
bool PointInScaledPolygon(TPoint p, std::span<const TPoint> points, const TViewMapping& mapping);
inline bool PointInPolygon(TPoint p, std::span<const TPoint> points) { return PointInScaledPolygon(p, points, {}); }

}  // namespace reelpost::image
