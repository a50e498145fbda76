#include "image/core/metadata/iptc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    image::TRasterIPTCInfoList read, read_again;
    if (!read.LoadFromBuffer({data, size})) return 0;
    const Bytes saved = read.SaveToBuffer(false);
    if (!read_again.LoadFromBuffer(saved) || read_again.SaveToBuffer(false) != saved) std::abort();
    return 0;
}
