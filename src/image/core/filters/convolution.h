#pragma once

#include <string_view>

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

struct TConvolutionKernel {
    /// Row by row, starting above and left of the pixel.
    std::array<int, 9> Weights;
    /// 0 counts as 1.
    int Divisor;
};

struct TPresetFilter {
    std::string_view Name;
    TConvolutionKernel Kernel;
};

inline constexpr TConvolutionKernel kBlurKernel{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9};

inline constexpr TPresetFilter PresetFilterList[] = {
    {"None", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}},
    {"Blur", kBlurKernel},
    {"Edges", {{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}},
    {"Emboss", {{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}},
    {"High Pass 1", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
    {"High Pass 2", {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}},
    {"High Pass 3", {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
    {"Low Pass 1", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}},
    {"Low Pass 2", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
};

/// Only `ra8g`. A negative sum counts by its size, and the image's edges repeat.
void ConvolveGray8Rect(TRasterBitmap& image, const TConvolutionKernel& kernel, const TRect& area);

}  // namespace reelpost::image
