#pragma once

#include <span>

#include "image/core/color/cielab.h"
#include "image/core/color/cmyk.h"
#include "image/core/pixels/pixel_format.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

/// Calls `visit(Pixel{})` with the pixel type of a format of whole bytes; nothing for `raNone` and `ra1g`.
/// Both 8-bit formats give `uint8_t`.
template <typename Visit>
void WithPixelType(TRasterPixelFormat format, Visit visit) {
    switch (format) {
        case ra8p:
        case ra8g: return visit(uint8_t{});
        case ra16g: return visit(uint16_t{});
        case ra24RGB: return visit(TRGB{});
        case ra32f: return visit(float{});
        case raCMYK: return visit(TCMYK{});
        case raRGB48: return visit(TRGB48{});
        case raCIELab: return visit(TCIELab{});
        case ra32RGB: return visit(TRGB32{});
        default: return;
    }
}

constexpr bool IsGrayFormat(TRasterPixelFormat format) { return ChannelCountOf(format) == 1 && format != ra8p; }

// The colour of a pixel. A float beyond 0 to 1 is clamped, and NaN is black.
constexpr TRGB ToRGB(uint8_t level) { return MakeGray(level); }
constexpr TRGB ToRGB(uint16_t level) { return MakeGray(level >> 8); }
constexpr TRGB ToRGB(float level) { return MakeGray(Trunc<uint8_t>(level * 255.0)); }
constexpr TRGB ToRGB(TRGB pixel) { return pixel; }
constexpr TRGB ToRGB(TRGB32 pixel) { return pixel.Color; }
constexpr TRGB ToRGB(TRGB48 pixel) { return NarrowRGB(pixel); }
constexpr TRGB ToRGB(TCMYK pixel) { return CMYKToRGB(pixel); }
inline TRGB ToRGB(TCIELab pixel) { return CIELabToRGB(pixel); }

/// The pixel of a colour format for `color`.
template <typename Pixel>
Pixel FromRGB(TRGB color) {
    if constexpr (std::is_same_v<Pixel, TCMYK>) {
        return RGBToCMYK(color);
    } else if constexpr (std::is_same_v<Pixel, TCIELab>) {
        return RGBToCIELab(color);
    } else if constexpr (std::is_same_v<Pixel, TRGB48>) {
        return WidenRGB(color);
    } else {
        return Pixel{color};
    }
}

/// Converts `count` pixels between formats of whole bytes. Palette indexes are taken for grey levels.
void ConvertPixelRow(const uint8_t* source, TRasterPixelFormat source_format, uint8_t* target,
                     TRasterPixelFormat target_format, int count);

}  // namespace reelpost::image
