#include "image/codecs/jpeg2000/jpeg2000.h"

#include "../codecs/read_if_small.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadIfSmall(
        {data, size},
        [](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
            ReadJ2000Stream(stream, bitmap, params, progress, params_only);
        },
        /*beyond_ordinary=*/true);
}
