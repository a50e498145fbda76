#include "image/codecs/zlib/z_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    try {
        ZDecompress({data, size}, size % 7, 1 << 20);
    } catch (const EZDecompressionError&) {
    }
    return 0;
}
