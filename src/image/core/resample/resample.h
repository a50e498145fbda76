#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/progress.h"

// Each of these scales `source` to the size that `target` already has, and gives `target` the format that the result
// needs. They do nothing when either image is empty. Only `ResampleBitmap` looks at alpha channels.

namespace reelpost::image {

/// Any format with any filter, alpha channel included. First calls `FillTransparentPixels` on the source.
void ResampleBitmap(TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter,
                    const ProgressCallback& progress = {});

/// Turns the invisible pixels of an `ra24RGB` image mid-grey, so that their colours do not bleed into the others.
void FillTransparentPixels(TRasterBitmap& image);

/// Repeats or drops pixels, in any format. The target takes the palette.
void ResampleNearest(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress = {});

/// Every filter serves `ra24RGB`; `rfBilinear` and `rfBicubic` also serve `ra8g`, `ra16g` and `raRGB48`. Any other
/// pair falls back to `ResampleNearest`.
void ResampleFiltered(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter,
                      const ProgressCallback& progress = {});

/// From `ra1g` to greys in `ra24RGB`, or to `ra1g` again with a projection.
void ResampleBilevel(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter);

/// For `ra8g`, such as an alpha channel.
void ResampleGray8(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter);

/// Reduces `area` of an `ra1g` image to `ra24RGB` by averaging blocks.
void ShrinkBilevelToGray(const TRasterBitmap& source, const TRect& area, TRasterBitmap& target);

}  // namespace reelpost::image
