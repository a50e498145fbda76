#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"

namespace reelpost::unicode {

class TUniPicture : public TPicture {};

inline TSize WideCanvasTextExtent(const TCanvas& canvas, std::u16string_view text) { return canvas.TextExtent(text); }
inline int WideCanvasTextWidth(const TCanvas& canvas, std::u16string_view text) { return canvas.TextWidth(text); }
inline int WideCanvasTextHeight(const TCanvas& canvas, std::u16string_view text) { return canvas.TextHeight(text); }

/// Leaves the pen after the text. On a right-to-left canvas the text starts its own width, and one, further on.
void WideCanvasTextOut(TCanvas& canvas, int x, int y, std::u16string_view text, bool right_to_left = false);

/// Without a background, and embossed unless `enabled`.
void DrawCaption(TCanvas& canvas, std::u16string_view caption, const TRect& rect, TTextFlags flags, bool enabled);

}  // namespace reelpost::unicode
