#include "image/core/color/hsl.h"

#include "image/core/pixels/numbers.h"

namespace reelpost::image {

namespace {

double WrapHue(double hue) { return hue < 0 ? hue + 1 : hue > 1 ? hue - 1 : hue; }

double HueToRGBComponent(double hue, double high, double low) {
    hue = WrapHue(hue);
    if (6 * hue < 1) return low + (high - low) * 6 * hue;
    if (2 * hue < 1) return high;
    if (3 * hue < 2) return low + (high - low) * (2.0 / 3 - hue) * 6;
    return low;
}

}  // namespace

THSL RGBToHSL(TRGB color) {
    const double r = color.R / 255.0, g = color.G / 255.0, b = color.B / 255.0;
    const auto [low, high] = std::minmax({r, g, b});
    const double lightness = (high + low) / 2, spread = high - low;
    if (spread == 0) return {0, 0, lightness};
    const double sixths = high == r ? (g - b) / spread : high == g ? 2 + (b - r) / spread : 4 + (r - g) / spread;
    return {WrapHue(sixths / 6), spread / (lightness < 0.5 ? high + low : 2 - high - low), lightness};
}

TRGB HSLToRGB(THSL color) {
    const double hue = WrapHue(color.H), s = std::clamp(color.S, 0.0, 1.0), l = std::clamp(color.L, 0.0, 1.0);
    if (s == 0) return MakeGray(Round<uint8_t>(l * 255));
    const double high = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const auto channel = [&](double turn) {
        return ClampByte(Round(255 * HueToRGBComponent(hue + turn, high, 2 * l - high)));
    };
    return MakeRGB(channel(1.0 / 3), channel(0), channel(-1.0 / 3));
}

}  // namespace reelpost::image
