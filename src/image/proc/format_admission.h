#pragma once

#include <initializer_list>

#include "image/core/pixels/pixel_format.h"

namespace reelpost::image {

/// An empty list admits every format.
using AllowedFormats = std::initializer_list<TRasterPixelFormat>;

/// The allowed format in which an image of `format` loses least.
TRasterPixelFormat BestAllowedFormat(TRasterPixelFormat format, AllowedFormats allowed);

}  // namespace reelpost::image
