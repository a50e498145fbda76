#include "image/core/color/icc_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    TRasterICC profile, srgb;
    profile.LoadFromBuffer({data, size});
    if (!profile.HasProfile()) return 0;
    srgb.LoadSRGBProfile();
    const uint8_t pixel[] = {10, 200, 90, 30};
    uint8_t converted[3];
    for (const TColorModel model : {cmBGR, cmCMYK, cmCIELab, cmGray, cmYCbCr}) {
        profile.TransformPixels(srgb, model, cmBGR, 0, 0, pixel, converted, 1);
    }
    return 0;
}
