#pragma once

#include <span>

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

/// How a drawn pixel combines with the one beneath it. The values appear in stored files.
enum TRasterBlendOperation : uint8_t {
    // Each channel by itself.
    boCopy,
    boAdd,
    boDifference,
    boDivide,
    boMultiply,
    boOr,
    boAnd,
    boXor,
    boLighten,
    boDarken,
    boAverage,
    boScreen,
    boNegation,
    boExclusion,
    boOverlay,
    boHardLight,
    boSoftLight,
    boSoftLightMix,
    boColorDodge,
    boColorBurn,
    boInverseColorDodge,
    boInverseColorBurn,
    boSoftDodge,
    boSoftBurn,
    boReflect,
    boGlow,
    boFreeze,
    boHeat,
    boLinearBurn,
    boInterpolation,
    boStamp,
    // What is taken from the source.
    boRed,
    boGreen,
    boBlue,
    boHue,
    boSaturation,
    boColor,
    boHueLightness,
};

/// Replaces each pixel of `target` by the blend of `source` over it. An unknown operation changes nothing.
void ApplyBlendOperation(const TRGB* source, std::span<TRGB> target, TRasterBlendOperation operation);

inline void ApplyBlendOperation(TRGB source, TRGB& target, TRasterBlendOperation operation) {
    ApplyBlendOperation(&source, {&target, 1}, operation);
}

}  // namespace reelpost::image
