#include "image/codecs/tiff/tiff.h"

#include "image/codecs/tiff/exif_block.h"
#include "read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    reelpost::ViewStream file({data, size});
    IsTIFFStream(file);
    IsCameraRAWTIFF(file);
    TIOParamsVals exif;
    ReadExifFromTiffStream(file, exif);
    BuildExifBlock(exif);
    return ReadParamsAndPixels({data, size},
                               [=](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
                                   std::optional<TRasterMask> mask;
                                   params.TIFFEnableAdjustOrientation = true;
                                   // Later pages and sub-images too.
                                   params.TIFFImageIndex = size % 3;
                                   params.TIFFSubIndex = size % 5 == 0 ? 0 : -1;
                                   ReadTIFFStream(stream, bitmap, params, progress, mask, {.ParamsOnly = params_only});
                               });
}
