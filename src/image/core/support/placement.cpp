#include "image/core/support/placement.h"

#include <numbers>

#include "image/core/support/plane_vector.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

void SnapToAxisOrDiagonal(TPoint anchor, TPoint& point) {
    constexpr int kDiagonalRange = 30;
    const TPoint way = point - anchor;
    const int across = std::abs(way.X), down = std::abs(way.Y);
    if (down > across + kDiagonalRange) {
        point.X = anchor.X;
    } else if (down < across - kDiagonalRange) {
        point.Y = anchor.Y;
    } else if (way.X < 0 && way.Y < 0) {
        const int reach = std::min(across, down);
        point = anchor - TPoint{reach, reach};
    } else if (way.X < 0 || way.Y < 0 || (way.X != 0 && way.Y != 0)) {
        const int reach = std::max(across, down);
        point = anchor + TPoint{way.X < 0 ? -reach : reach, way.Y < 0 ? -reach : reach};
    }
}

void FitSizeKeepAspect(TSize size, TSize limit, TSize& fitted) {
    if (size.Width == 0 || size.Height == 0) return;
    const bool width_decides = double(limit.Width) / size.Width < double(limit.Height) / size.Height;
    const double room = width_decides ? limit.Width : limit.Height;
    const double extent = width_decides ? size.Width : size.Height;
    // Dividing last makes the deciding side come out at its limit, never a pixel short.
    fitted = {std::max(Trunc(size.Width * room / extent), 1), std::max(Trunc(size.Height * room / extent), 1)};
}

void BezierCurvePoints(TPoint p0, TPoint p1, TPoint p2, TPoint p3, std::span<TPoint> points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const double t = double(i + 1) / points.size(), s = 1 - t;
        const auto blend = [&](int TPoint::*axis) {
            return Round(s * s * s * (p0.*axis) + 3 * t * s * s * (p1.*axis) + 3 * t * t * s * (p2.*axis) +
                         t * t * t * (p3.*axis));
        };
        points[i] = {blend(&TPoint::X), blend(&TPoint::Y)};
    }
}

void RotatePoints(std::span<TPoint> points, TPoint center, double degrees) {
    const double angle = -degrees * std::numbers::pi / 180;
    const double cosine = std::cos(angle), sine = std::sin(angle);
    for (TPoint& point : points) {
        const PlaneVector way(center, point);
        point = center + TPoint{Trunc(cosine * way.x - sine * way.y), Trunc(sine * way.x + cosine * way.y)};
    }
}

}  // namespace reelpost::image
