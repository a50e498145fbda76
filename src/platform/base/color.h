#pragma once

#include <cstdint>

namespace reelpost::inline platform {

/// 0x00BBGGRR, or one of the system colours below.
using TColor = uint32_t;

constexpr TColor RGB(uint8_t red, uint8_t green, uint8_t blue) { return red | green << 8 | blue << 16; }
constexpr uint8_t GetRValue(TColor color) { return color & 0xFF; }
constexpr uint8_t GetGValue(TColor color) { return color >> 8 & 0xFF; }
constexpr uint8_t GetBValue(TColor color) { return color >> 16 & 0xFF; }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080;
constexpr TColor clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours follow the desktop's theme. Their numbers appear in stored streams.
constexpr TColor kSystemColor = 0xFF000000;
constexpr TColor clScrollBar = kSystemColor | 0, clBackground = kSystemColor | 1;
constexpr TColor clActiveCaption = kSystemColor | 2, clInactiveCaption = kSystemColor | 3;
constexpr TColor clMenu = kSystemColor | 4, clWindow = kSystemColor | 5, clWindowFrame = kSystemColor | 6;
constexpr TColor clMenuText = kSystemColor | 7, clWindowText = kSystemColor | 8, clCaptionText = kSystemColor | 9;
constexpr TColor clActiveBorder = kSystemColor | 10, clInactiveBorder = kSystemColor | 11;
constexpr TColor clAppWorkSpace = kSystemColor | 12, clHighlight = kSystemColor | 13;
constexpr TColor clHighlightText = kSystemColor | 14, clBtnFace = kSystemColor | 15, clBtnShadow = kSystemColor | 16;
constexpr TColor clGrayText = kSystemColor | 17, clBtnText = kSystemColor | 18;
constexpr TColor clInactiveCaptionText = kSystemColor | 19, clBtnHighlight = kSystemColor | 20;
constexpr TColor cl3DDkShadow = kSystemColor | 21, cl3DLight = kSystemColor | 22;
constexpr TColor clInfoText = kSystemColor | 23, clInfoBk = kSystemColor | 24, clHotLight = kSystemColor | 26;

/// Resolves a system colour; any other loses its top byte.
TColor ColorToRGB(TColor color);

/// Gives a system colour the theme's value. Until then it has that of a plain light theme.
void SetSystemColor(TColor system_color, TColor rgb);

}  // namespace reelpost::inline platform
