#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// The most pixels that any reader takes, as other programs count a decompression bomb: twice 89,478,485.
inline constexpr int64_t kMostReadPixels = 2 * int64_t{89'478'485};

/// Whether a header is worth allocating for: the picture is no larger than a reader takes, and `most_pixels`, what
/// the rest of the file could hold at the densest its format allows, can hold it. A file cut short is refused too.
constexpr bool IsPlausibleSize(int64_t width, int64_t height, int64_t most_pixels) {
    return width >= 0 && height >= 0 && width * height <= kMostReadPixels && width * height <= most_pixels;
}

/// `IsPlausibleSize`, and otherwise records in `params` why not, with the size declared: `rrTooLarge` beyond the
/// most pixels that a reader takes, `rrTooLargeForFile` where only the file's bytes fall short.
[[nodiscard]] bool AdmitReadSize(TGeneralParams& params, int64_t width, int64_t height, int64_t most_pixels);

/// Makes `bitmap` ready for a reader to fill, without an alpha channel. Its pixels may be those of an earlier image.
/// False, before anything is allocated, for more than `kMostReadPixels`, and where there is not the memory.
[[nodiscard]] bool AllocateReadTarget(TRasterBitmap& bitmap, int width, int height, TRasterPixelFormat format);

/// `AllocateReadTarget`, and where it fails records in `params` whether the picture is too large or the memory short.
[[nodiscard]] bool AllocateReadTarget(TRasterBitmap& bitmap, int width, int height, TRasterPixelFormat format,
                                      TGeneralParams& params);

/// Records in `params` that the file is of a kind, version or depth that is not read; `what` names it for the user,
/// as in "lossless JPEG".
void RefuseUnsupported(TGeneralParams& params, std::string what);

}  // namespace reelpost::image
