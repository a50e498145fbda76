#include "platform/graphics/color_management.h"

#define CMS_NO_REGISTER_KEYWORD
#include <lcms2.h>

#include <utility>

namespace reelpost::inline platform {
namespace {

constexpr cmsUInt32Number CellFormat(int type, int channels) {
    return COLORSPACE_SH(type) | CHANNELS_SH(channels) | EXTRA_SH(ColorCell().size() - channels) | BYTES_SH(2);
}

cmsUInt32Number CellFormat(ColorSpace space, cmsHPROFILE profile) {
    switch (space) {
        case ColorSpace::kGray: return CellFormat(PT_GRAY, 1);
        case ColorSpace::kRGB: return CellFormat(PT_RGB, 3);
        case ColorSpace::kCMYK: return CellFormat(PT_CMYK, 4);
        case ColorSpace::kLab: return CellFormat(PT_Lab, 3);
        case ColorSpace::kThreeChannel: break;
    }
    return CellFormat(cmsGetColorSpace(profile) == cmsSig3colorData ? PT_MCH3 : PT_YCbCr, 3);
}

}  // namespace

std::unique_ptr<ColorProfile> ColorProfile::Open(ByteSpan bytes) {
    if (bytes.empty() || !std::in_range<cmsUInt32Number>(bytes.size())) return nullptr;
    const cmsHPROFILE handle = cmsOpenProfileFromMem(bytes.data(), bytes.size());
    return std::unique_ptr<ColorProfile>(handle ? new ColorProfile(handle) : nullptr);
}

std::unique_ptr<ColorProfile> ColorProfile::OpenSRGB() {
    const cmsHPROFILE handle = cmsCreate_sRGBProfile();
    return std::unique_ptr<ColorProfile>(handle ? new ColorProfile(handle) : nullptr);
}

ColorProfile::~ColorProfile() { cmsCloseProfile(handle_); }

std::unique_ptr<ColorTransform> ColorTransform::Create(const ColorProfile& from, ColorSpace from_space,
                                                       const ColorProfile& to, ColorSpace to_space) {
    const cmsHTRANSFORM handle =
        cmsCreateTransform(from.handle_, CellFormat(from_space, from.handle_), to.handle_,
                           CellFormat(to_space, to.handle_), INTENT_PERCEPTUAL, cmsFLAGS_HIGHRESPRECALC);
    return std::unique_ptr<ColorTransform>(handle ? new ColorTransform(handle) : nullptr);
}

ColorTransform::~ColorTransform() { cmsDeleteTransform(handle_); }

void ColorTransform::Translate(std::span<ColorCell> cells) const {
    cmsDoTransform(handle_, cells.data(), cells.data(), cells.size());
}

}  // namespace reelpost::inline platform
