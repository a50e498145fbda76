#pragma once

#include <algorithm>

#include "platform/base/number_text.h"

namespace reelpost::image {

/// Reads a number that another program wrote with a point or a comma.
inline double StrToFloatAnySeparator(std::string_view text, double fallback) {
    std::string with_point(text);
    std::ranges::replace(with_point, ',', '.');
    return TryStrToFloat(with_point).value_or(fallback);
}

/// Up to fifteen significant digits, with a point.
inline std::string FloatToStrDot(double value) { return FloatToStr(value); }

}  // namespace reelpost::image
