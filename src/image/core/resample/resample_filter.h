#pragma once

#include <cstdint>

namespace reelpost::image {

/// The values appear in stored files.
enum TResampleFilter : uint8_t {
    rfNone,
    rfTriangle,
    rfHermite,
    rfBell,
    rfBSpline,
    rfLanczos3,
    rfMitchell,
    rfNearest,
    rfLinear,
    rfFastLinear,
    rfBilinear,
    rfBicubic,
    rfProjectBW,  ///< To one bit a pixel; a single dark pixel makes its block black.
    rfProjectWB,  ///< To one bit a pixel; a single bright pixel makes its block white.
};

constexpr bool IsProjection(TResampleFilter filter) { return filter == rfProjectBW || filter == rfProjectWB; }

}  // namespace reelpost::image
