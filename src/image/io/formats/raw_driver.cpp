#include "image/codecs/raw/raw_pixels.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

/// The image already has the size and pixel format of the data.
void LoadPixels(ImageJob& job) { ReadRawPixelsStream(job.stream, job.bitmap, job.params, job.progress); }

}  // namespace

constexpr FormatDriver kHeaderlessRAWDriver{ioHeaderlessRAW,
                                            "",
                                            LoadPixels,
                                            nullptr,
                                            nullptr,
                                            /*saves_any_pixel_format=*/false,
                                            /*sets_view_dpi=*/false};

}  // namespace reelpost::image
