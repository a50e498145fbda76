#pragma once

#include <array>

#include "platform/graphics/font.h"

namespace reelpost::image {

/// A font as annotations and drawn objects store it.
struct TLogFont {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    /// 400 is normal.
    int32_t Weight = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::array<char, 32> FaceName{};
};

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
