#include "image/codecs/jpeg/jpeg.h"

#include "read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadParamsAndPixels(
        {data, size}, [](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
            JpegStreamLength(stream);
            ReadJpegStream(stream, bitmap, params, progress,
                           {.ParamsOnly = params_only, .NativeFormat = params.NativePixelFormat});
        });
}
