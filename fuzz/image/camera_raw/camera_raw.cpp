#include "image/codecs/camera_raw/camera_raw.h"

#include "../codecs/read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    reelpost::ViewStream file({data, size});
    IsCameraRAWStream(file);
    return ReadParamsAndPixels({data, size},
                               [=](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
                                   // The switches that choose other roads through the pipeline.
                                   params.RAWHalfSize = size % 3 == 0;
                                   params.RAWFourColorRGB = size % 5 == 0;
                                   params.RAWAutoWhiteBalance = size % 7 == 0;
                                   params.RAWCameraWhiteBalance = size % 11 == 0;
                                   params.RAWGetExifThumbnail = size % 13 == 0;
                                   params.RAWAutoAdjustColors = size % 17 == 0;
                                   try {
                                       ReadCameraRAWStream(stream, bitmap, params, progress, params_only);
                                   } catch (const reelpost::Exception&) {
                                       // An overflowing decode table is reported by an exception, as the reader
                                       // documents.
                                   }
                               });
}
