#include "image/codecs/png/png.h"

#include "read_if_small.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadIfSmall({data, size}, [](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
        ReadPNGStream(stream, bitmap, params, progress, params_only);
    });
}
