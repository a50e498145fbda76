#include "image/codecs/targa/targa.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) {
    std::optional<TRasterMask> mask;
    ReadTGAStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &mask});
    ApplyMask(job.bitmap, mask);
}

void ReadParams(ImageJob& job) {
    ReadTGAStream(job.stream, job.bitmap, job.params, job.progress, {.ParamsOnly = true});
}

void SaveImage(ImageJob& job) { WriteTGAStream(job.stream, job.bitmap, job.params, job.progress); }

}  // namespace

constexpr FormatDriver kTGADriver{ioTGA,
                                  "TGA;TARGA;VDA;ICB;VST;WIN",
                                  LoadImage,
                                  ReadParams,
                                  SaveImage,
                                  /*saves_any_pixel_format=*/true,
                                  /*sets_view_dpi=*/true,
                                  /*stream_loads_set_view_dpi=*/false};

}  // namespace reelpost::image
