#include "image/codecs/bmp/bmp.h"

#include "read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    // The icon reader hands over bitmaps without the file header, and with their length.
    const bool bare = size % 3 == 1;
    return ReadParamsAndPixels({data, size},
                               [=](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
                                   std::optional<TRasterMask> mask;
                                   ReadBMPStream(stream, bitmap, params, progress,
                                                 {.DataLength = bare ? int64_t(size) : 0,
                                                  .ParamsOnly = params_only,
                                                  .NoFileHeader = bare,
                                                  .AlphaMask = &mask});
                               });
}
