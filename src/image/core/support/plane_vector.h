#pragma once

#include <cmath>

#include "platform/base/geometry.h"

namespace reelpost::image {

/// The way from one point to another. It is kept in floating point, because the products of coordinates overflow
/// 32 bits in a strongly zoomed view.
struct PlaneVector {
    PlaneVector(TPoint from, TPoint to) : x(double(to.X) - from.X), y(double(to.Y) - from.Y) {}

    double Dot(PlaneVector other) const { return x * other.x + y * other.y; }
    double Cross(PlaneVector other) const { return x * other.y - y * other.x; }
    double SquaredLength() const { return Dot(*this); }
    double Length() const { return std::sqrt(SquaredLength()); }

    double x, y;
};

}  // namespace reelpost::image
