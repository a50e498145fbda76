#include "image/codecs/png/png.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) {
    if (job.is_file) job.params.PNGBackground = ColorToTRGB(job.background);
    ReadPNGStream(job.stream, job.bitmap, job.params, job.progress);
    job.background = TRGBToColor(job.params.PNGBackground);
}

void ReadParams(ImageJob& job) { ReadPNGStream(job.stream, job.bitmap, job.params, job.progress, true); }

void SaveImage(ImageJob& job) {
    const TRasterBitmap* alpha = job.bitmap.AlphaChannel();
    TRasterMask mask;
    if (alpha) alpha->CopyToMask(mask);
    WritePNGStream(job.stream, job.bitmap, job.params, job.progress, alpha ? &mask : nullptr);
}

}  // namespace

constexpr FormatDriver kPNGDriver{ioPNG, "PNG", LoadImage, ReadParams, SaveImage, /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image
