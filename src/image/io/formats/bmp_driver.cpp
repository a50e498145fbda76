#include "image/codecs/bmp/bmp.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) {
    std::optional<TRasterMask> mask;
    ReadBMPStream(job.stream, job.bitmap, job.params, job.progress,
                  {.AlphaMask = job.params.BMPUseAlpha ? &mask : nullptr});
    ApplyMask(job.bitmap, mask);
}

void ReadParams(ImageJob& job) {
    ReadBMPStream(job.stream, job.bitmap, job.params, job.progress,
                  {.DataLength = job.stream.Remaining(), .ParamsOnly = true});
}

void SaveImage(ImageJob& job) {
    WriteBMPStream(job.stream, job.bitmap, job.params, job.progress, job.params.BMPUseAlpha);
}

}  // namespace

constexpr FormatDriver kBMPDriver{ioBMP,      "BMP;DIB;RLE", LoadImage,
                                  ReadParams, SaveImage,     /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image
