#pragma once

#include <string>

#include "platform/graphics/canvas.h"

namespace reelpost::tree {

constexpr std::u16string_view kEllipsis = u"...";

/// Draws text line by line without wrapping. Lines end at CR, LF, CR LF and U+2028, the text at a NUL. The flags that
/// count are `dtCenter`, `dtRight`, `dtVCenter`, `dtSingleLine`, `dtNoClip` and `dtRtlReading`.
void DrawWideText(TCanvas& canvas, std::u16string_view text, const TRect& rect, TTextFlags flags);

/// `rect` with its bottom at that of the text's last line and, with `fit_width`, as wide as the widest line.
TRect MeasureWideText(const TCanvas& canvas, std::u16string_view text, TRect rect, TTextFlags flags, bool fit_width);

/// The longest proper prefix that fits into `width` with an ellipsis behind it; empty when not even that fits.
/// An `ellipsis_width` of 0 is measured.
std::u16string ShortenWideText(const TCanvas& canvas, std::u16string_view text, int width, int ellipsis_width = 0);

}  // namespace reelpost::tree
