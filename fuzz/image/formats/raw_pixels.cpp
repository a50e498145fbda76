#include "image/codecs/raw/raw_pixels.h"

#include "platform/base/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    if (size < 4) return 0;
    // The first bytes choose the image and the layout that the rest fills.
    constexpr TRasterPixelFormat kFormats[] = {ra1g, ra8p, ra8g, ra16g, ra24RGB, ra32f, raCMYK, raRGB48, raCIELab};
    TRasterBitmap bitmap(1 + data[0] % 64, 1 + data[1] % 64, kFormats[data[2] % std::size(kFormats)]);
    TIOParamsVals params;
    params.RAWPlanar = data[3] & 1;
    params.RAWDataBGR = data[3] & 2;
    params.RAWRowAlign = 8 << (data[3] >> 2 & 3);
    params.RAWHeaderSize = data[3] >> 4;
    reelpost::ViewStream stream({data + 4, size - 4});
    TProgressRecord progress;
    ReadRawPixelsStream(stream, bitmap, params, progress);
    return 0;
}
