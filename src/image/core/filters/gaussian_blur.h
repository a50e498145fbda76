#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/progress.h"

// A blur runs along the rows and then along the columns, repeating the pixels at the edges. The radius is the
// Gaussian's standard deviation; one of 0 or less changes nothing.

namespace reelpost::image {

/// An odd number of weights around the middle one, at most 201, that add up to about 65536.
std::vector<int> GaussianKernel(double radius);

/// Only `ra8g` and `ra24RGB`.
void GaussianBlur(TRasterBitmap& image, double radius, const ProgressCallback& progress = {});

/// A part of an `ra8g` image. The corners are inclusive, and are moved into the image.
void GaussianBlurGray8(TRasterBitmap& image, int x1, int y1, int x2, int y2, double radius);

}  // namespace reelpost::image
