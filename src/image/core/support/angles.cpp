#include "image/core/support/angles.h"

#include <numbers>

#include "image/core/support/plane_vector.h"

namespace reelpost::image {

using std::numbers::pi;

double AngleBetweenVectors(TPoint p1, TPoint p2, TPoint p3) {
    const PlaneVector in(p1, p2), out(p2, p3);
    // One root of the product is exact for points on a line, where a product of two roots is not.
    const double lengths = std::sqrt(in.SquaredLength() * out.SquaredLength());
    return lengths == 0 ? 0 : ArcCosOrZero(in.Dot(out) / lengths);
}

double SegmentAngle(TPoint from, TPoint to) {
    const double angle = AngleArcTan2(double(to.X) - from.X, double(from.Y) - to.Y);
    return angle < 0 ? angle + 2 * pi : angle;
}

int PointTurnSide(TPoint p0, TPoint p1, TPoint p2) {
    const PlaneVector u(p0, p1), v(p0, p2);
    if (const double cross = u.Cross(v); cross != 0) return cross > 0 ? 1 : -1;
    if (u.Dot(v) < 0) return -1;
    return u.SquaredLength() < v.SquaredLength() ? 1 : 0;
}

double ThreePointAngle(TPoint p1, TPoint p2, TPoint p3) {
    const auto squared_side = [](TPoint from, TPoint to) {
        return std::max(PlaneVector(from, to).SquaredLength(), 1.0);
    };
    const double a = squared_side(p2, p3), b = squared_side(p1, p2), c = squared_side(p1, p3);
    const double angle = std::acos(std::clamp((a + b - c) / (2 * std::sqrt(a * b)), -1.0, 1.0));
    return PointTurnSide(p1, p2, p3) == -1 ? 2 * pi - angle : angle;
}

}  // namespace reelpost::image
