#pragma once

#include "platform/graphics/font.h"
#include "platform/graphics/log_font.h"

namespace reelpost::image {

/// No styles for null.
constexpr TFontStyles LogFontToFontStyles(const TLogFont* font) {
    constexpr int kBoldWeight = 700;
    TFontStyles styles;
    if (!font) return styles;
    styles.Set(fsBold, font->Weight >= kBoldWeight);
    styles.Set(fsItalic, font->Italic != 0);
    styles.Set(fsUnderline, font->Underline != 0);
    styles.Set(fsStrikeOut, font->StrikeOut != 0);
    return styles;
}

}  // namespace reelpost::image
