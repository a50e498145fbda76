#pragma once

#include "platform/graphics/bitmap.h"

namespace reelpost::tree {

// Both cover `rect` with the part of a picture whose top left corner lies at `corner`.

/// Shows the picture once, on `color`.
void DrawStaticBackground(const TBitmap& picture, TCanvas& canvas, TPoint corner, const TRect& rect, TColor color);
/// Repeats it in every direction.
void DrawTiledBackground(const TBitmap& picture, TCanvas& canvas, TPoint corner, const TRect& rect);

}  // namespace reelpost::tree
