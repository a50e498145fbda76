#pragma once

#include "image/codecs/params/io_params.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

constexpr double kCentimetresPerInch = 2.54;

/// What rounds to 0 becomes the library's default.
inline void SetDpiFromPixelsPerMetre(TIOParamsVals& params, double x, double y) {
    const auto to_dpi = [](double per_metre, int fallback) {
        const int dpi = Round(per_metre / 100 * kCentimetresPerInch);
        return dpi != 0 ? dpi : fallback;
    };
    params.SetDpiX(to_dpi(x, DefaultDpiX));
    params.SetDpiY(to_dpi(y, DefaultDpiY));
}

inline int PixelsPerMetre(int dpi) { return Round(dpi / kCentimetresPerInch * 100); }

}  // namespace reelpost::image
