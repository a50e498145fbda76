#pragma once

#include "platform/base/color.h"

namespace reelpost::app {

/// The colour `step` of `steps` on the way between two; each channel's share is cut towards zero.
inline TColor MixColors(TColor from, TColor to, int step, int steps) {
    const auto mix = [&](auto channel) {
        const int start = channel(ColorToRGB(from));
        return start + (channel(ColorToRGB(to)) - start) * step / steps;
    };
    return RGB(mix(GetRValue), mix(GetGValue), mix(GetBValue));
}

}  // namespace reelpost::app
