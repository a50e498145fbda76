#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

// Small boxes of text next to the mouse, for a measurement or a pixel's value. `x` and `y` come back as used.

namespace reelpost::image {

/// An opaque box that stays within `limit`. The canvas keeps `font` and `brush`. `saved` receives the pixels that
/// were there, to be drawn back at `x`, `y`; it is empty when the canvas is not a bitmap's and so cannot be read.
void DrawHintBox(TCanvas& canvas, int& x, int& y, std::u16string_view text, const TFont& font, const TBrush& brush,
                 TBitmap& saved, TSize limit, TColor top_left_color, TColor bottom_right_color);

/// A half-transparent yellow box that is also wide enough for `other_text`, so that it need not change with its text.
void DrawTranslucentHintBox(TCanvas& canvas, int& x, int& y, std::u16string_view text, std::u16string_view other_text);

}  // namespace reelpost::image
