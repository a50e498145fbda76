#include "image/codecs/pxm/pxm.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) { ReadPXMStream(job.stream, job.bitmap, job.params, job.progress); }

void ReadParams(ImageJob& job) { ReadPXMStream(job.stream, job.bitmap, job.params, job.progress, true); }

void SaveImage(ImageJob& job) {
    // Only files keep 48 bits.
    if (!job.is_file && job.bitmap.PixelFormat() == raRGB48) job.bitmap.ChangePixelFormat(ra24RGB);
    WritePXMStream(job.stream, job.bitmap, job.params, job.progress);
}

}  // namespace

constexpr FormatDriver kPXMDriver{ioPXM,
                                  "PXM;PBM;PGM;PPM",
                                  LoadImage,
                                  ReadParams,
                                  SaveImage,
                                  /*saves_any_pixel_format=*/true,
                                  /*sets_view_dpi=*/false};

}  // namespace reelpost::image
