#pragma once

#include "platform/base/color.h"

namespace reelpost::app {

/// Hue, lightness and saturation, each from 0 to 240 as in the classic colour dialog.
struct Hls {
    static constexpr int kMax = 240;
    int hue = 0, lightness = 0, saturation = 0;
};

Hls ToHls(TColor color);
TColor FromHls(Hls hls);

}  // namespace reelpost::app
