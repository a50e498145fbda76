#include "image/core/filters/histogram_match.h"

#include "platform/base/rounding.h"

namespace reelpost::image {

namespace {

template <typename Pixel>
constexpr std::array kChannels{&Pixel::B, &Pixel::G, &Pixel::R};

constexpr uint8_t LevelOf(uint8_t sample) { return sample; }
constexpr uint8_t LevelOf(uint16_t sample) { return sample >> 8; }

template <typename Pixel>
Histogram CountLevels(const TRasterBitmap& image, TColorChannel channel) {
    Histogram counts{};
    for (int y = 0; y < image.Height(); ++y) {
        for (const Pixel& pixel : std::span(image.Row<Pixel>(y), image.Width()))
            ++counts[LevelOf(pixel.*kChannels<Pixel>[channel])];
    }
    return counts;
}

/// The share of the pixels at or below each level, from 0 to 255.
std::array<double, 256> CumulativeCurve(const Histogram& counts, int64_t pixel_count) {
    std::array<double, 256> curve;
    int64_t sum = 0;
    for (size_t level = 0; level < curve.size(); ++level) curve[level] = (sum += counts[level]) * 255.0 / pixel_count;
    return curve;
}

template <typename Pixel>
void MatchChannel(TRasterBitmap& target, TColorChannel channel, const std::array<double, 256>& wanted) {
    const auto equalized =
        CumulativeCurve(CountLevels<Pixel>(target, channel), int64_t{target.Width()} * target.Height());
    constexpr int kScale = std::is_same_v<Pixel, TRGB48> ? 257 : 1;
    std::array<int, 256> new_sample;
    for (size_t level = 0; level < new_sample.size(); ++level) {
        const auto distance = [goal = Trunc(equalized[level])](double share) { return std::abs(share - goal); };
        new_sample[level] = (std::ranges::min_element(wanted, {}, distance) - wanted.begin()) * kScale;
    }
    for (int y = 0; y < target.Height(); ++y) {
        for (Pixel& pixel : std::span(target.Row<Pixel>(y), target.Width())) {
            auto& sample = pixel.*kChannels<Pixel>[channel];
            sample = new_sample[LevelOf(sample)];
        }
    }
    target.Full = false;
}

}  // namespace

void MatchHistogram(const TRasterBitmap& reference, TRasterBitmap& target) {
    if (reference.PixelFormat() != ra24RGB) return;
    for (const TColorChannel channel : {chBlue, chGreen, chRed}) {
        MatchChannelHistogram(target, channel, CountLevels<TRGB>(reference, channel),
                              int64_t{reference.Width()} * reference.Height());
    }
}

void MatchChannelHistogram(TRasterBitmap& target, TColorChannel channel, const Histogram& reference,
                           int64_t pixel_count) {
    if (target.HasNoImage() || pixel_count <= 0) return;
    const auto wanted = CumulativeCurve(reference, pixel_count);
    if (target.PixelFormat() == ra24RGB) MatchChannel<TRGB>(target, channel, wanted);
    if (target.PixelFormat() == raRGB48) MatchChannel<TRGB48>(target, channel, wanted);
}

}  // namespace reelpost::image
