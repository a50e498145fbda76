#include "image/codecs/ico/ico.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadIcon(ImageJob& job) {
    std::optional<TRasterMask> mask;
    ReadICOStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &mask});
    ApplyMask(job.bitmap, mask);
}

void ReadIconParams(ImageJob& job) { ReadICOStream(job.stream, job.bitmap, job.params, job.progress, {true}); }

/// The sizes up to the first of no width.
void SaveIcon(ImageJob& job) {
    const auto& sizes = job.params.ICOSizes;
    const size_t count = std::ranges::find_if(sizes, [](TSize size) { return size.Width <= 0; }) - sizes.begin();
    WriteICOStream(job.stream, job.bitmap, job.params, job.progress, std::span(sizes).first(count),
                   std::span(job.params.ICOBitCount).first(count));
}

void LoadCursor(ImageJob& job) {
    std::optional<TRasterMask> mask;
    ReadCURStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &mask});
    ApplyMask(job.bitmap, mask);
}

void ReadCursorParams(ImageJob& job) { ReadCURStream(job.stream, job.bitmap, job.params, job.progress, {true}); }

}  // namespace

constexpr FormatDriver kICODriver{ioICO,
                                  "ICO",
                                  LoadIcon,
                                  ReadIconParams,
                                  SaveIcon,
                                  /*saves_any_pixel_format=*/true,
                                  /*sets_view_dpi=*/true,
                                  /*stream_loads_set_view_dpi=*/false};

constexpr FormatDriver kCURDriver{ioCUR,
                                  "",
                                  LoadCursor,
                                  ReadCursorParams,
                                  nullptr,
                                  /*saves_any_pixel_format=*/false,
                                  /*sets_view_dpi=*/true,
                                  /*stream_loads_set_view_dpi=*/false};

}  // namespace reelpost::image
