#include "image/codecs/wbmp/wbmp.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) { ReadWBMPStream(job.stream, job.bitmap, job.params, job.progress); }

void ReadParams(ImageJob& job) { ReadWBMPStream(job.stream, job.bitmap, job.params, job.progress, true); }

void SaveImage(ImageJob& job) { WriteWBMPStream(job.stream, job.bitmap, job.progress); }

}  // namespace

constexpr FormatDriver kWBMPDriver{
    ioWBMP, "WBMP", LoadImage, ReadParams, SaveImage, /*saves_any_pixel_format=*/true, /*sets_view_dpi=*/false};

}  // namespace reelpost::image
