#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace reelpost::image {

/// The values appear in stored records.
enum TRasterPixelFormat : uint8_t {
    raNone,
    ra1g,      ///< One bit, the most significant first; 1 is white.
    ra8p,      ///< A palette index.
    ra8g,      ///< `uint8_t` grey.
    ra16g,     ///< `uint16_t` grey.
    ra24RGB,   ///< `TRGB`.
    ra32f,     ///< `float` grey, from 0 to 1.
    raCMYK,    ///< `TCMYK`.
    raRGB48,   ///< `TRGB48`.
    raCIELab,  ///< `TCIELab`.
    ra32RGB,   ///< `TRGB32`.
};

constexpr int BitCountOf(TRasterPixelFormat format) {
    constexpr int kBits[] = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
    return kBits[format];
}

constexpr int ChannelCountOf(TRasterPixelFormat format) {
    constexpr int kChannels[] = {0, 1, 1, 1, 1, 3, 1, 4, 3, 3, 4};
    return kChannels[format];
}

/// The bytes in a row that is padded to a multiple of `alignment` bits.
constexpr int64_t CalcRowLen(int width, int bits_per_pixel, int alignment = 32) {
    return (int64_t{width} * bits_per_pixel + alignment - 1) / alignment * (alignment / 8);
}

/// The bytes of a row that hold pixels.
constexpr int64_t PixelBytes(int width, int bits_per_pixel) { return CalcRowLen(width, bits_per_pixel, 8); }

/// The bits that hold colour: `pf15bit` has 15, in a 16-bit word.
constexpr int PlatformPixelFormatBits(TPixelFormat format) {
    constexpr int kBits[] = {1, 4, 8, 15, 16, 24, 32};
    return kBits[format];
}

constexpr int64_t PlatformRowLength(int width, TPixelFormat format) {
    return CalcRowLen(width, format == pf15bit ? 16 : PlatformPixelFormatBits(format));
}

}  // namespace reelpost::image
