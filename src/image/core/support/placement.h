#pragma once

#include <span>

#include "platform/base/geometry.h"

// Computing where points go and how large things become.

namespace reelpost::image {

/// Moves `point` onto a vertical, horizontal or diagonal line through `anchor`.
void SnapToAxisOrDiagonal(TPoint anchor, TPoint& point);

/// Shrinks or enlarges `size` until it just fits, to no less than a pixel each way. Without a width or a height,
/// `fitted` stays as it is.
void FitSizeKeepAspect(TSize size, TSize limit, TSize& fitted);

/// Samples a cubic curve at even steps. `p0` is left out, and the last point is `p3`.
void BezierCurvePoints(TPoint p0, TPoint p1, TPoint p2, TPoint p3, std::span<TPoint> points);

/// Counter-clockwise on the screen. The new offsets from `center` lose their fractions.
void RotatePoints(std::span<TPoint> points, TPoint center, double degrees);

}  // namespace reelpost::image
