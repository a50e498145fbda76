#include "image/codecs/ico/ico.h"

#include "../codecs/read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    // The directory's type field says which file it is, and so which reader a seed was made for.
    const bool cursor = size > 2 && data[2] == 2;
    return ReadParamsAndPixels(
        {data, size}, [=](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
            std::optional<TRasterMask> mask;
            params.SetImageIndex(size % 3);
            (cursor ? ReadCURStream : ReadICOStream)(stream, bitmap, params, progress,
                                                     {.ParamsOnly = params_only, .AlphaMask = &mask});
        });
}
