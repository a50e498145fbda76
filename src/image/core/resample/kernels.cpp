#include "image/core/resample/kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace reelpost::image {

namespace {

double TriangleFilter(double x) { return std::max(1 - std::abs(x), 0.0); }

double HermiteFilter(double x) {
    const double a = std::abs(x);
    return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}

double BellFilter(double x) {
    const double a = std::abs(x);
    if (a < 0.5) return 0.75 - a * a;
    return a < 1.5 ? 0.5 * (a - 1.5) * (a - 1.5) : 0;
}

double BSplineFilter(double x) {
    const double a = std::abs(x);
    if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3;
    return a < 2 ? (2 - a) * (2 - a) * (2 - a) / 6 : 0;
}

double Sinc(double x) { return x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

double Lanczos3Filter(double x) { return std::abs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0; }

double MitchellFilter(double x) {
    const double a = std::abs(x);
    if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
    return a < 2 ? (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6 : 0;
}

double BoxFilter(double x) { return x > -0.5 && x <= 0.5 ? 1 : 0; }

constexpr std::array ResampleFilterTable{
    FilterKernel{TriangleFilter, 1.0},  // rfTriangle
    FilterKernel{HermiteFilter, 1.0},   // rfHermite
    FilterKernel{BellFilter, 1.5},      // rfBell
    FilterKernel{BSplineFilter, 2.0},   // rfBSpline
    FilterKernel{Lanczos3Filter, 3.0},  // rfLanczos3
    FilterKernel{MitchellFilter, 2.0},  // rfMitchell
    FilterKernel{BoxFilter, 1.0},       // rfNearest
    FilterKernel{TriangleFilter, 1.0},  // rfLinear
};

}  // namespace

FilterKernel KernelOf(TResampleFilter filter) { return ResampleFilterTable.at(filter - rfTriangle); }

double CubicInterpolate(double p0, double p1, double p2, double p3, double t, double maximum) {
    const auto near = [](double d) { return (d - 2) * d * d + 1; };
    const auto far = [](double d) { return ((5 - d) * d - 8) * d + 4; };
    return std::clamp(p0 * far(t + 1) + p1 * near(t) + p2 * near(1 - t) + p3 * far(2 - t), 0.0, maximum);
}

}  // namespace reelpost::image
