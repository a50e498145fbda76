#pragma once

#include <array>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "swf/io/bit_math.h"

namespace reelpost::swf {

// The records that the bit engine reads and writes. A packed colour has red in the low byte and alpha in the high.

struct TSWFRGBRec {
    uint8_t Red = 0, Green = 0, Blue = 0;
};

constexpr TSWFRGBRec MakeSWFRGB(uint8_t red, uint8_t green, uint8_t blue) { return {red, green, blue}; }
constexpr TSWFRGBRec RGBValueToSWFRGB(uint32_t packed) {
    return {GetRValue(packed), GetGValue(packed), GetBValue(packed)};
}
constexpr uint32_t MakeSWFRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return RGB(red, green, blue) | uint32_t{alpha} << 24;
}
constexpr uint32_t SWFRGBToRGBA(uint8_t alpha, TSWFRGBRec rgb) {
    return MakeSWFRGBA(rgb.Red, rgb.Green, rgb.Blue, alpha);
}
inline TSWFRGBRec ColorToSWFRGB(TColor color) { return RGBValueToSWFRGB(ColorToRGB(color)); }
inline uint32_t ColorToSWFRGBA(TColor color, uint8_t alpha) { return SWFRGBToRGBA(alpha, ColorToSWFRGB(color)); }

/// Scales and skews are 16.16 fixed point; the translation is in twips.
struct TSWFMatrixRec {
    bool HasScale = false, HasRotate = false;
    int32_t ScaleX = 0, ScaleY = 0;
    /// 1 multiplies y into x, and 0 multiplies x into y.
    int32_t RotateSkew1 = 0, RotateSkew0 = 0;
    int32_t TranslateX = 0, TranslateY = 0;
};

constexpr TSWFMatrixRec MakeSWFMatrix(bool has_scale, bool has_rotate, int scale_x, int scale_y, int skew1, int skew0,
                                      int x, int y) {
    return {has_scale, has_rotate, scale_x, scale_y, skew1, skew0, x, y};
}

/// Terms for red, green, blue and alpha. A multiply term of 256 is the factor 1.
struct TSWFColorTransformRec {
    using Terms = std::array<int16_t, 4>;
    Terms Add{}, Mult{};
    bool HasAddTerms = false, HasMultTerms = false, HasAlpha = false;

    int Channels() const { return HasAlpha ? 4 : 3; }
};

/// Xmin, Xmax, Ymin, Ymax: the order in the file.
using SWFRectValues = std::array<int32_t, 4>;

constexpr TRect NormalizeRect(const TRect& rect) { return rect.Normalized(); }

inline SWFRectValues RectToSWFRect(const TRect& rect, bool to_twips = false) {
    const TRect r = NormalizeRect(rect);
    SWFRectValues values{r.Left, r.Right, r.Top, r.Bottom};
    for (int32_t& value : values) value = Narrow<int32_t>(int64_t{value} * (to_twips ? kTwipsPerPixel : 1));
    return values;
}

}  // namespace reelpost::swf
