#pragma once

#include <cmath>

#include "platform/base/geometry.h"

// Angles are in radians, between points on the screen, where y grows downward.

namespace reelpost::image {

/// The direction of (x, y). Note the order of the arguments.
inline double AngleArcTan2(double x, double y) { return std::atan2(y, x); }

/// 0 for a cosine of 1 or -1, and beyond.
inline double ArcCosOrZero(double cosine) { return std::abs(cosine) < 1 ? std::acos(cosine) : 0; }

/// By how much the path through the three points turns at `p2`. Turning right back counts as 0.
double AngleBetweenVectors(TPoint p1, TPoint p2, TPoint p3);

/// Counter-clockwise from the right, from 0 to below 2 pi; 0 for equal points.
double SegmentAngle(TPoint from, TPoint to);

/// 1 when the path through the points turns clockwise, -1 when counter-clockwise. On a straight line: -1 when `p0`
/// lies between the others, 1 when `p2` lies beyond `p1`, else 0.
int PointTurnSide(TPoint p0, TPoint p1, TPoint p2);

/// The angle at `p2`, counter-clockwise from `p1` to `p3`; from 0 to 2 pi.
double ThreePointAngle(TPoint p1, TPoint p2, TPoint p3);

}  // namespace reelpost::image
