#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

struct ShadowShape {
    double Radius = 3;
    int OffsetX = 3, OffsetY = 3;
    /// In percent.
    int Intensity = 100;
    TRGB ShadowColor;
};

/// Lays a blurred copy of the alpha channel's shape under the image. Only `ra24RGB` and `ra1g` pixels take its colour.
void AddSoftShadow(TRasterBitmap& image, const ShadowShape& shadow, bool grow_canvas);

/// The same for a shape within `area`, without growing. A radius of 0 blurs by one pixel. Answers the margin by which
/// the change may reach beyond the area.
int AddSoftShadowRect(TRasterBitmap& image, const ShadowShape& shadow, const TRect& area);

/// Makes the four corners transparent.
void RoundCornersAlpha(TRasterBitmap& image, int radius_x, int radius_y);

}  // namespace reelpost::image
