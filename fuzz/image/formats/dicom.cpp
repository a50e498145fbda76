#include "image/codecs/dicom/dicom.h"

#include "../codecs/read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadParamsAndPixels({data, size},
                               [size](auto& stream, auto& bitmap, auto& params, auto& progress, bool only) {
                                   params.SetImageIndex(size % 3);
                                   ReadDICOMStream(stream, params, bitmap, progress, only);
                               });
}
