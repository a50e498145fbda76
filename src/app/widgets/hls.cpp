#include "app/widgets/hls.h"

#include <algorithm>

namespace reelpost::app {

namespace {

constexpr int kMax = Hls::kMax, kRgbMax = 255, kGreyHue = 160;

int Rounded(int numerator, int denominator) { return (numerator + denominator / 2) / denominator; }

uint8_t Channel(int low, int high, int hue) {
    hue = (hue + kMax) % kMax;
    int level = low;
    if (hue < kMax / 6) {
        level += Rounded((high - low) * hue, kMax / 6);
    } else if (hue < kMax / 2) {
        level = high;
    } else if (hue < kMax * 2 / 3) {
        level += Rounded((high - low) * (kMax * 2 / 3 - hue), kMax / 6);
    }
    return std::clamp(Rounded(level * kRgbMax, kMax), 0, kRgbMax);
}

}  // namespace

Hls ToHls(TColor color) {
    const int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    const auto [low, high] = std::minmax({red, green, blue});
    const int sum = high + low, spread = high - low;
    const int lightness = Rounded(sum * kMax, 2 * kRgbMax);
    if (spread == 0) return {kGreyHue, lightness, 0};

    const auto distance = [&, top = high](int channel) { return Rounded((top - channel) * (kMax / 6), spread); };
    const int hue = red == high     ? distance(blue) - distance(green)
                    : green == high ? kMax / 3 + distance(red) - distance(blue)
                                    : kMax * 2 / 3 + distance(green) - distance(red);
    return {(hue + kMax) % kMax, lightness, Rounded(spread * kMax, lightness <= kMax / 2 ? sum : 2 * kRgbMax - sum)};
}

TColor FromHls(Hls hls) {
    const auto [hue, lightness, saturation] = hls;
    if (saturation == 0) {
        const uint8_t grey = lightness * kRgbMax / kMax;
        return RGB(grey, grey, grey);
    }
    const int high = lightness <= kMax / 2 ? Rounded(lightness * (kMax + saturation), kMax)
                                           : lightness + saturation - Rounded(lightness * saturation, kMax);
    const int low = 2 * lightness - high;
    return RGB(Channel(low, high, hue + kMax / 3), Channel(low, high, hue), Channel(low, high, hue - kMax / 3));
}

}  // namespace reelpost::app
