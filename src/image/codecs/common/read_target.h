#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// Makes `bitmap` ready for a reader to fill, without an alpha channel. Its pixels may be those of an earlier image.
[[nodiscard]] bool AllocateReadTarget(TRasterBitmap& bitmap, int width, int height, TRasterPixelFormat format);

/// Whether a header is worth allocating for. `most_pixels` is what the rest of the file could hold at best. An image
/// of ordinary size always is, so that the rows of a file that is cut short can be shown.
constexpr bool IsPlausibleSize(int64_t width, int64_t height, int64_t most_pixels) {
    constexpr int64_t kOrdinaryPixels = 32 << 20;
    return width * height <= kOrdinaryPixels || width * height <= most_pixels;
}

}  // namespace reelpost::image
