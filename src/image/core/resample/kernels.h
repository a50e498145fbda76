#pragma once

#include "image/core/resample/resample_filter.h"

namespace reelpost::image {

struct FilterKernel {
    /// The weight of a sample at a distance, in source pixels.
    double (*weight)(double distance);
    /// The distance beyond which the weight is 0.
    double support;
};

/// For the filters from `rfTriangle` to `rfLinear`.
FilterKernel KernelOf(TResampleFilter filter);

/// Cubic convolution between `p1` and `p2`, at the fraction `t`, clamped to 0..`maximum`.
double CubicInterpolate(double p0, double p1, double p2, double p3, double t, double maximum);

}  // namespace reelpost::image
