#include "image/core/dib/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    image::TRasterBitmap image;
    try {
        image::DIBToRasterBitmap({data, size}, image);
    } catch (const Exception&) {
        if (!image.HasNoImage()) std::abort();
    }
    return 0;
}
