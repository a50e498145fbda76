#pragma once

#include "image/core/pixels/numbers.h"
#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

/// From JPEG's full-range components. Fractions are dropped.
constexpr TRGB YCbCrToRGB(int y, int cb, int cr) {
    const double blue = cb - 128, red = cr - 128;
    return MakeRGB(ClampByte(Trunc(y + 1.402 * red)), ClampByte(Trunc(y - 0.34414 * blue - 0.71414 * red)),
                   ClampByte(Trunc(y + 1.772 * blue)));
}

}  // namespace reelpost::image
