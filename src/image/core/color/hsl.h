#pragma once

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

/// Hue, saturation and lightness, each from 0 to 1. A grey has hue 0.
struct THSL {
    double H = 0, S = 0, L = 0;
};

THSL RGBToHSL(TRGB color);
/// The hue may be one turn out of range; saturation and lightness are clamped.
TRGB HSLToRGB(THSL color);

}  // namespace reelpost::image
