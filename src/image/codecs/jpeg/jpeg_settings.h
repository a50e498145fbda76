#pragma once

#include "image/codecs/jpeg/jpeg_errors.h"
#include "image/codecs/params/format_params.h"

namespace reelpost::image {

/// The library's name for each `TJPEGColorSpace`.
constexpr J_COLOR_SPACE kJpegColorSpaces[] = {JCS_RGB, JCS_GRAYSCALE, JCS_YCbCr, JCS_CMYK, JCS_YCCK};

constexpr J_DCT_METHOD JpegDctMethod(TJPEGDCTMethod method) {
    constexpr J_DCT_METHOD kMethods[] = {JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT};
    return method <= jdFloat ? kMethods[method] : JDCT_DEFAULT;
}

/// The units of a JFIF density.
enum JfifUnit : uint8_t { kJfifNoUnit, kJfifPerInch, kJfifPerCentimetre };

}  // namespace reelpost::image
