#pragma once

#include "image/core/drawing/raster_canvas.h"

namespace reelpost::image {

/// A one-pixel frame on all four edges of `edges`, except the top right corner. A dark top left looks sunken.
/// It leaves the pen changed.
void DrawFrame3D(TCanvas& canvas, const TRect& edges, TColor top_left, TColor bottom_right);
/// The same, in the width that the pen has.
void DrawFrame3DOnRasterCanvas(TRasterCanvas& canvas, const TRect& edges, TColor top_left, TColor bottom_right);

}  // namespace reelpost::image
