#pragma once

#include <cstdint>

#include "image/core/settings.h"
#include "platform/base/color.h"

namespace reelpost::image {

/// The library's colour: a palette entry, and the pixel of `ra24RGB`. Blue comes first; build one with `MakeRGB`.
struct TRGB {
    uint8_t B = 0, G = 0, R = 0;
    constexpr bool operator==(const TRGB&) const = default;
};

/// The pixel of `ra32RGB`. Its fourth byte is not alpha.
struct TRGB32 {
    TRGB Color;
    uint8_t Spare = 255;
    constexpr bool operator==(const TRGB32&) const = default;
};

/// The pixel of `raRGB48`. Here red comes first.
struct TRGB48 {
    uint16_t R = 0, G = 0, B = 0;
    constexpr bool operator==(const TRGB48&) const = default;
};

/// The pixel of `raCMYK`. Each byte holds 255 minus the ink.
struct TCMYK {
    uint8_t C = 0, M = 0, Y = 0, K = 0;
    constexpr bool operator==(const TCMYK&) const = default;
};

/// The pixel of `raCIELab`. An `L` of 255 is lightness 100.
struct TCIELab {
    uint8_t L = 0;
    int8_t A = 0, B = 0;
    constexpr bool operator==(const TCIELab&) const = default;
};

constexpr TRGB MakeRGB(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red}; }
constexpr TRGB MakeGray(uint8_t level) { return {level, level, level}; }
constexpr TCMYK MakeCMYK(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black) {
    return {cyan, magenta, yellow, black};
}

constexpr TRGB kBlack = MakeGray(0);
constexpr TRGB kWhite = MakeGray(255);

constexpr bool SameRGB(TRGB a, TRGB b) { return a == b; }
constexpr bool IsGray(TRGB color) { return color.R == color.G && color.G == color.B; }

/// 0x00RRGGBB.
constexpr uint32_t PackRGB(TRGB color) { return color.R << 16 | color.G << 8 | color.B; }

constexpr TRGB48 WidenRGB(TRGB color) {
    return {uint16_t(color.R * 257), uint16_t(color.G * 257), uint16_t(color.B * 257)};
}
constexpr TRGB NarrowRGB(TRGB48 color) { return MakeRGB(color.R >> 8, color.G >> 8, color.B >> 8); }

/// The grey weights as they are now. A loop over pixels takes them once, so that they can stay in registers.
struct GrayWeights {
    int Red = RedToGrayWeight;
    int Green = GreenToGrayWeight;
    int Blue = BlueToGrayWeight;

    int Hundredths(TRGB color) const { return color.R * Red + color.G * Green + color.B * Blue; }
    uint8_t Level(TRGB color) const { return Hundredths(color) / 100; }
};

inline uint8_t RGBToGray(TRGB color) { return GrayWeights().Level(color); }

constexpr TColor TRGBToColor(TRGB color) { return RGB(color.R, color.G, color.B); }

/// Resolves a system colour.
inline TRGB ColorToTRGB(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return MakeRGB(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

/// 0xAARRGGBB.
inline uint32_t ColorToARGB(TColor color, uint8_t alpha) { return uint32_t{alpha} << 24 | PackRGB(ColorToTRGB(color)); }

/// Moves `from` toward `to` by `weight` / 256, rounding down: even a weight of 255 can end one level short.
constexpr uint8_t Mix(uint8_t from, uint8_t to, int weight) { return from + ((to - from) * weight >> 8); }
constexpr TRGB Mix(TRGB from, TRGB to, int weight) {
    return {Mix(from.B, to.B, weight), Mix(from.G, to.G, weight), Mix(from.R, to.R, weight)};
}

}  // namespace reelpost::image
