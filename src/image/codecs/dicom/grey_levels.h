#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image::dicom {

/// How stored grey samples become values to show.
struct GreyMapping {
    bool is_signed = false;
    double slope = 1, intercept = 0;
    /// -1 for none.
    double window_center = -1, window_width = -1;
};

/// Applies the rescale and the window to every sample of an `ra8g`, `ra16g` or `ra24RGB` image, lifts negative
/// values by the offset that the most negative one needs, and stretches the result to the full range.
void RescaleWindowAndStretch(TRasterBitmap& image, const GreyMapping& mapping);

/// For MONOCHROME1, where the smallest value is white.
void InvertSamples(TRasterBitmap& image);

}  // namespace reelpost::image::dicom
