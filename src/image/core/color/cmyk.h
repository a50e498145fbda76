#pragma once

#include <algorithm>

#include "image/core/pixels/pixel_types.h"

// Device CMYK, for pixels that come without a colour profile.

namespace reelpost::image {

constexpr TRGB CMYKToRGB(TCMYK pixel) {
    return MakeRGB(pixel.C * pixel.K / 255, pixel.M * pixel.K / 255, pixel.Y * pixel.K / 255);
}

constexpr TCMYK RGBToCMYK(TRGB color) {
    const uint8_t key = std::max({color.R, color.G, color.B, uint8_t{1}});
    return MakeCMYK(color.R * 255 / key, color.G * 255 / key, color.B * 255 / key, key);
}

}  // namespace reelpost::image
