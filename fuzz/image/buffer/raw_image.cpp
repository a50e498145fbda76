#include <cstdlib>

#include "image/core/buffer/equality.h"
#include "image/core/buffer/raster_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    TRasterBitmap image, again;
    if (!image.ReadRawImage({data, size})) return 0;
    if (!again.ReadRawImage(image.WriteRawImage()) || !BitmapsEqual(image, again)) std::abort();

    // The record's settings are as untrusted as its pixels.
    TRasterBitmap screen(9, 7, ra24RGB);
    image.DrawRectToRasterBitmap(screen, {-1, -2, 11, 8}, image.Bounds(), 200, TResampleFilter(size % 14),
                                 TRasterBlendOperation(size % 39));
    image.ChangePixelFormat(TRasterPixelFormat(size % 11));
    return 0;
}
