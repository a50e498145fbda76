#include "image/codecs/png/png.h"

#include "read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadParamsAndPixels({data, size},
                               [](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
                                   ReadPNGStream(stream, bitmap, params, progress, params_only);
                               });
}
