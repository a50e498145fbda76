#pragma once

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

/// Between sRGB and CIELab under D65.
TCIELab RGBToCIELab(TRGB color);
TRGB CIELabToRGB(TCIELab pixel);

}  // namespace reelpost::image
