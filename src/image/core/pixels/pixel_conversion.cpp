#include "image/core/pixels/pixel_conversion.h"

namespace reelpost::image {

namespace {

template <typename Pixel>
constexpr bool kIsGray = std::is_arithmetic_v<Pixel>;

/// Keeps the sixteen bits of the formats that have them.
template <typename Pixel>
TRGB48 ToRGB48(Pixel pixel) {
    if constexpr (std::is_same_v<Pixel, TRGB48>) {
        return pixel;
    } else if constexpr (std::is_same_v<Pixel, uint16_t>) {
        return {pixel, pixel, pixel};
    } else if constexpr (std::is_same_v<Pixel, float>) {
        return ToRGB48(Trunc<uint16_t>(pixel * 65535.0));
    } else {
        return WidenRGB(ToRGB(pixel));
    }
}

template <typename Pixel>
float ToFloat(Pixel pixel) {
    const auto luminance = [](auto color) { return color.R * 0.2126 + color.G * 0.7152 + color.B * 0.0722; };
    if constexpr (kIsGray<Pixel>) {
        return static_cast<float>(pixel / (sizeof(Pixel) == 1 ? 255.0 : 65535.0));
    } else if constexpr (std::is_same_v<Pixel, TRGB48>) {
        return static_cast<float>(luminance(pixel) / 256 / 255);
    } else {
        return static_cast<float>(luminance(ToRGB(pixel)) / 255);
    }
}

template <typename Target, typename Source>
Target Convert(Source pixel, GrayWeights weights) {
    if constexpr (std::is_same_v<Target, Source>) {
        return pixel;
    } else if constexpr (std::is_same_v<Target, uint8_t>) {
        return kIsGray<Source> ? ToRGB(pixel).G : weights.Level(ToRGB(pixel));
    } else if constexpr (std::is_same_v<Target, uint16_t>) {
        const TRGB48 color = ToRGB48(pixel);
        return kIsGray<Source> ? color.G : (color.R * 212 + color.G * 713 + color.B * 75) / 1000;
    } else if constexpr (std::is_same_v<Target, float>) {
        return ToFloat(pixel);
    } else if constexpr (std::is_same_v<Target, TRGB48>) {
        return ToRGB48(pixel);
    } else {
        return FromRGB<Target>(ToRGB(pixel));
    }
}

}  // namespace

void ConvertPixelRow(const uint8_t* source, TRasterPixelFormat source_format, uint8_t* target,
                     TRasterPixelFormat target_format, int count) {
    WithPixelType(source_format, [=]<typename Source>(Source) {
        WithPixelType(target_format, [=]<typename Target>(Target) {
            const auto* from = reinterpret_cast<const Source*>(source);
            std::transform(from, from + count, reinterpret_cast<Target*>(target),
                           [weights = GrayWeights()](Source pixel) { return Convert<Target>(pixel, weights); });
        });
    });
}

}  // namespace reelpost::image
