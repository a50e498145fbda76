#include "image/proc/format_admission.h"

#include <algorithm>

namespace reelpost::image {

namespace {

/// By format, the best first. Shorter lists end in `raNone`.
constexpr TRasterPixelFormat kPreferences[][6] = {
    /*raNone*/ {},
    /*ra1g*/ {ra8g, ra16g, ra32f, ra24RGB},
    /*ra8p*/ {ra24RGB, raCMYK, raRGB48, raCIELab},
    /*ra8g*/ {ra16g, ra32f, ra24RGB, raCMYK, raRGB48},
    /*ra16g*/ {ra32f, ra8g, raRGB48, ra24RGB, raCMYK},
    /*ra24RGB*/ {raCMYK, raCIELab, raRGB48, ra8p, ra16g, ra8g},
    /*ra32f*/ {ra16g, ra8g, ra24RGB, raRGB48, raCIELab},
    /*raCMYK*/ {ra24RGB, raRGB48, raCIELab, ra8g},
    /*raRGB48*/ {ra24RGB, raCMYK, raCIELab, ra16g},
    /*raCIELab*/ {ra24RGB, raCMYK, raRGB48, ra8g},
    /*ra32RGB*/ {ra24RGB, raCMYK, raRGB48, ra8g},
};

}  // namespace

TRasterPixelFormat BestAllowedFormat(TRasterPixelFormat format, AllowedFormats allowed) {
    if (allowed.size() == 0 || std::ranges::count(allowed, format) > 0) return format;
    for (const TRasterPixelFormat candidate : kPreferences[format]) {
        if (candidate != raNone && std::ranges::count(allowed, candidate) > 0) return candidate;
    }
    return std::max(allowed);
}

}  // namespace reelpost::image
