#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

// Shadows beside a rectangle. Every rectangle here includes all four of its edges.

namespace reelpost::image {

enum TShadowKind : uint8_t {
    skSolid = 1,  ///< Filled with the canvas's brush.
    skDarken,     ///< Darkens what is there, most beside the rectangle.
    skGreyRamp,   ///< Fades from grey to white.
};

/// `bitmap` is null, or the 24-bit bitmap behind the canvas, whose pixels are then darkened directly.
void DrawRightShadow(TCanvas& canvas, TBitmap* bitmap, const TRect& strip, TShadowKind kind);
void DrawBottomShadow(TCanvas& canvas, TBitmap* bitmap, const TRect& strip, TShadowKind kind);

/// A blurred shadow, five pixels wide, around a rectangle of a 24-bit bitmap. It falls to the right and downward, and
/// also covers the rectangle's last column and row.
void DrawSoftShadow(TBitmap& bitmap, const TRect& edges);

}  // namespace reelpost::image
