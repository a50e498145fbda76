#include "image/codecs/psd/psd.h"

#include "../codecs/read_params_and_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadParamsAndPixels({data, size},
                               [size](auto& stream, auto& bitmap, auto& params, auto& progress, bool only) {
                                   std::vector<TPSDLayer> layers;
                                   params.GetThumbnail = size % 3 == 0;
                                   ReadPSDStream(stream, &bitmap, params, progress,
                                                 {.ParamsOnly = only, .Layers = &layers, .LoadLayers = size % 2 == 0});
                                   int64_t pixels = 0;
                                   for (const TPSDLayer& layer : layers)
                                       pixels += int64_t{layer.Bitmap.Width()} * layer.Bitmap.Height();
                                   return pixels;
                               });
}
