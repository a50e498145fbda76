#include "image/codecs/pcx/pcx.h"

#include "../codecs/read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadParamsAndPixels(
        {data, size}, [=](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
            if (IsDCXStream(stream)) {
                params.SetImageIndex(size % 3);
                ReadDCXStream(stream, bitmap, params, progress, params_only);
            } else {
                ReadPCXStream(stream, bitmap, params, size % 5 == 0 ? size / 2 : 0, progress, params_only);
            }
        });
}
