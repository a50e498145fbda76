#include "image/core/pixels/blend.h"

#include <array>
#include <numbers>

#include "image/core/color/hsl.h"
#include "image/core/pixels/numbers.h"

namespace reelpost::image {

namespace {

/// Rises from 0 to 128 along half a cosine wave.
const std::array<int, 256>& CosineBlendTable() {
    static const auto table = [] {
        std::array<int, 256> values;
        for (int i = 0; i < 256; ++i) values[i] = Round(64 - 64 * std::cos(i * std::numbers::pi / 255));
        return values;
    }();
    return table;
}

// The rules for one channel: `s` is the source and `d` what lies beneath. Results are clamped afterwards.

constexpr int Screen(int s, int d) { return 255 - ((255 - d) * (255 - s) >> 8); }
constexpr int Overlay(int s, int d) { return d < 128 ? s * d >> 7 : 255 - ((255 - d) * (255 - s) >> 7); }
constexpr int Dodge(int s, int d) { return s == 255 ? 255 : d * 256 / (255 - s); }
constexpr int Burn(int s, int d) { return s == 0 ? 0 : 255 - (255 - d) * 256 / s; }
constexpr int Reflect(int s, int d) { return s == 255 ? 255 : d * d / (255 - s); }
constexpr int Freeze(int s, int d) { return s == 0 ? 0 : 255 - (255 - d) * (255 - d) / s; }

constexpr int SoftDodge(int s, int d) {
    if (s + d >= 256) return 255 - (255 - s) * 128 / d;
    return s == 255 ? 255 : d * 128 / (255 - s);
}

int SoftLight(int s, int d) {
    const double a = s / 255.0, b = d / 255.0;
    const double value = a >= 0.5 ? std::sqrt(b) * (2 * a - 1) + 2 * b * (1 - a) : b * b * (1 - 2 * a) + 2 * a * b;
    // The nudge keeps a result that is a whole number, such as white under anything, from dropping a level.
    return Trunc(value * 255 + 1e-9);
}

constexpr int SoftLightMix(int s, int d) {
    const int multiplied = s * d >> 8;
    return multiplied + ((Screen(s, d) - multiplied) * d >> 8);
}

template <typename Rule>
void BlendPixels(const TRGB* source, std::span<TRGB> target, Rule rule) {
    for (TRGB& pixel : target) pixel = rule(*source++, pixel);
}

}  // namespace

void ApplyBlendOperation(const TRGB* source, std::span<TRGB> target, TRasterBlendOperation operation) {
    const auto pixels = [&](auto rule) { BlendPixels(source, target, rule); };
    const auto channels = [&](auto rule) {
        pixels([&](TRGB s, TRGB d) {
            return MakeRGB(ClampByte(rule(s.R, d.R)), ClampByte(rule(s.G, d.G)), ClampByte(rule(s.B, d.B)));
        });
    };
    const auto hsl = [&](THSL (*rule)(THSL, THSL)) {
        pixels([&](TRGB s, TRGB d) { return HSLToRGB(rule(RGBToHSL(s), RGBToHSL(d))); });
    };
    switch (operation) {
        case boCopy: return pixels([](TRGB s, TRGB) { return s; });
        case boAdd: return channels([](int s, int d) { return d + s; });
        case boDifference: return channels([](int s, int d) { return std::abs(d - s); });
        case boDivide: return channels([](int s, int d) { return d / std::max(s, 1); });
        case boMultiply: return channels([](int s, int d) { return s * d >> 8; });
        case boOr: return channels([](int s, int d) { return d | s; });
        case boAnd: return channels([](int s, int d) { return d & s; });
        case boXor: return channels([](int s, int d) { return d ^ s; });
        case boLighten: return channels([](int s, int d) { return std::max(d, s); });
        case boDarken: return channels([](int s, int d) { return std::min(d, s); });
        case boAverage: return channels([](int s, int d) { return (d + s) >> 1; });
        case boScreen: return channels([](int s, int d) { return Screen(s, d); });
        case boNegation: return channels([](int s, int d) { return 255 - std::abs(255 - s - d); });
        case boExclusion: return channels([](int s, int d) { return d + s - s * d / 128; });
        case boOverlay: return channels([](int s, int d) { return Overlay(s, d); });
        case boHardLight: return channels([](int s, int d) { return Overlay(d, s); });
        case boSoftLight: return channels([](int s, int d) { return SoftLight(s, d); });
        case boSoftLightMix: return channels([](int s, int d) { return SoftLightMix(s, d); });
        case boColorDodge: return channels([](int s, int d) { return Dodge(s, d); });
        case boColorBurn: return channels([](int s, int d) { return Burn(s, d); });
        case boInverseColorDodge: return channels([](int s, int d) { return Dodge(d, s); });
        case boInverseColorBurn: return channels([](int s, int d) { return Burn(d, s); });
        case boSoftDodge: return channels([](int s, int d) { return SoftDodge(s, d); });
        case boSoftBurn: return channels([](int s, int d) { return SoftDodge(d, s); });
        case boReflect: return channels([](int s, int d) { return Reflect(s, d); });
        case boGlow: return channels([](int s, int d) { return Reflect(d, s); });
        case boFreeze: return channels([](int s, int d) { return Freeze(s, d); });
        case boHeat: return channels([](int s, int d) { return Freeze(d, s); });
        case boLinearBurn: return channels([](int s, int d) { return d + s - 256; });
        case boInterpolation:
            return channels([&cosine = CosineBlendTable()](int s, int d) { return cosine[s] + cosine[d]; });
        case boStamp: return channels([](int s, int d) { return d + 2 * s - 256; });
        case boRed: return pixels([](TRGB s, TRGB d) { return MakeRGB(s.R, d.G, d.B); });
        case boGreen: return pixels([](TRGB s, TRGB d) { return MakeRGB(d.R, s.G, d.B); });
        case boBlue: return pixels([](TRGB s, TRGB d) { return MakeRGB(d.R, d.G, s.B); });
        case boHue: return hsl([](THSL s, THSL d) { return THSL{s.H, d.S, d.L}; });
        case boSaturation: return hsl([](THSL s, THSL d) { return THSL{d.H, s.S, d.L}; });
        case boColor: return hsl([](THSL s, THSL d) { return THSL{s.H, s.S, d.L}; });
        case boHueLightness: return hsl([](THSL s, THSL d) { return THSL{s.H, d.S, s.L}; });
    }
}

}  // namespace reelpost::image
