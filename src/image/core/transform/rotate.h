#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/progress.h"

// Rotations by any angle, in degrees, counter-clockwise on the screen. The image grows to hold the result. Its alpha
// channel is turned by the same mapping, and is transparent in the new area. Each routine ignores the formats that
// it does not name.

namespace reelpost::image {

enum TAntialiasMode : uint8_t { amShear, amBilinear, amBicubic };

/// Picks the routine that suits the format. Only `ra24RGB` is antialiased.
void RotateBitmap(TRasterBitmap& image, double angle, bool antialias, TAntialiasMode mode, TColor background,
                  const ProgressCallback& progress = {});

bool IsRightAngle(double angle);

/// `ra24RGB` by three shears, to a thousandth of a degree; `ra1g` through `RotateBilevel`.
void RotateByShear(TRasterBitmap& image, double angle, bool antialias, TRGB background,
                   const ProgressCallback& progress = {});
/// `ra8g` and `ra8p`.
void RotateByShearGray8(TRasterBitmap& image, double angle, bool antialias, uint8_t fill,
                        const ProgressCallback& progress = {});

/// `ra24RGB`. Any mode but `amBicubic` is bilinear.
void RotateInterpolated(TRasterBitmap& image, double angle, TAntialiasMode mode, TRGB background,
                        const ProgressCallback& progress = {});
/// `ra8g` and `ra8p`.
void RotateInterpolatedGray8(TRasterBitmap& image, double angle, TAntialiasMode mode, uint8_t fill);

// These take the nearest pixel, and are exact for right angles. A fill value is as for `FillWithValue`.

/// `ra1g`.
void RotateBilevel(TRasterBitmap& image, double angle, bool white_fill, const ProgressCallback& progress = {});
/// `ra8g` and `ra8p`, by the mapping of `RotateBilevel`.
void RotateGray8Nearest(TRasterBitmap& image, double angle, uint8_t fill);
void RotateAnyFormat(TRasterBitmap& image, double angle, double fill_value, const ProgressCallback& progress = {});
/// Any format, into another image, and without the alpha channel.
void RotateNearest(const TRasterBitmap& source, TRasterBitmap& target, double angle, double fill_value,
                   const ProgressCallback& progress = {});

}  // namespace reelpost::image
