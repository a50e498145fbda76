#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/progress.h"
#include "image/core/resample/row_bands.h"

// The methods behind resample.h. Neither image is empty, and the target is in the format of the result.

namespace reelpost::image {

/// Two passes with the kernel of a filter from `rfTriangle` to `rfLinear`. From `ra1g`, `ra8g` or `ra24RGB`. The rows
/// are shared among `threads`, which gives the same result as one, unless an image keeps its rows in a temporary file.
void ResampleWithKernel(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter,
                        const ProgressCallback& progress, unsigned threads = DefaultThreadCount());

/// Two passes that interpolate to enlarge and, except from `ra1g`, average to reduce. The same formats.
void ResampleFastLinear(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress);

/// Averages the area under each target pixel, interpolating along an axis that grows. 8- and 16-bit samples.
void ResampleArea(const TRasterBitmap& source, TRasterBitmap& target, bool cubic, const ProgressCallback& progress);

/// From `ra1g` or `ra24RGB` to `ra1g`.
void ProjectToBilevel(const TRasterBitmap& source, TRasterBitmap& target, bool white_wins,
                      const ProgressCallback& progress);

/// From `ra1g` to `ra24RGB`.
void AverageBitBlocks(const TRasterBitmap& source, const TRect& area, TRasterBitmap& target);

}  // namespace reelpost::image
