#include "image/codecs/ljpeg/lossless_jpeg.h"
#include "platform/base/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    // The shapes that the DICOM reader prepares.
    for (TRasterPixelFormat format : {ra16g, ra8g, ra24RGB}) {
        reelpost::ViewStream stream({data, size});
        TRasterBitmap target(37, 11, format);
        DecodeLosslessJPEG(stream, target, int64_t(size));
    }
    return 0;
}
