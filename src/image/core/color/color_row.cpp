#include "image/core/color/color_row.h"

#include <cstring>

#include "image/core/color/cielab.h"
#include "image/core/color/cmyk.h"
#include "image/core/color/ycbcr.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/channels.h"

namespace reelpost::image {
namespace {

template <size_t kSize>
using Samples = std::array<uint8_t, kSize>;

/// Rows come straight from files, so they need not be aligned.
template <typename From, typename Convert>
void ConvertEach(const uint8_t* source, uint8_t* target, size_t count, Convert convert) {
    for (size_t i = 0; i < count; ++i) {
        From from;
        std::memcpy(&from, source + i * sizeof from, sizeof from);
        const auto to = convert(from);
        std::memcpy(target + i * sizeof to, &to, sizeof to);
    }
}

void ConvertToBGR(const uint8_t* source, TColorModel model, uint8_t* target, size_t count) {
    switch (model) {
        case cmRGB: return CopySwapRB24(target, source, count);
        case cmBGR: return ConvertEach<TRGB>(source, target, count, std::identity());
        case cmCMYK: return ConvertEach<TCMYK>(source, target, count, [](TCMYK p) { return CMYKToRGB(p); });
        case cmInkCMYK:
            return ConvertEach<Samples<4>>(source, target, count,
                                           [](auto p) { return CMYKToRGB(MakeCMYK(~p[0], ~p[1], ~p[2], ~p[3])); });
        case cmCIELab: return ConvertEach<TCIELab>(source, target, count, CIELabToRGB);
        case cmGray: return;
        case cmRGB48:
            return ConvertEach<Samples<6>>(source, target, count, [](auto p) { return MakeRGB(p[1], p[3], p[5]); });
        case cmRGB48BigEndian:
            return ConvertEach<Samples<6>>(source, target, count, [](auto p) { return MakeRGB(p[0], p[2], p[4]); });
        case cmYCbCr:
            return ConvertEach<Samples<3>>(source, target, count, [](auto p) { return YCbCrToRGB(p[0], p[1], p[2]); });
    }
}

void ConvertFromBGR(const uint8_t* source, uint8_t* target, TColorModel model, size_t count) {
    const GrayWeights weights;
    if (model == cmCMYK) ConvertEach<TRGB>(source, target, count, [](TRGB p) { return RGBToCMYK(p); });
    if (model == cmCIELab) ConvertEach<TRGB>(source, target, count, RGBToCIELab);
    if (model == cmGray) ConvertEach<TRGB>(source, target, count, [weights](TRGB p) { return weights.Level(p); });
}

void ConvertByFormula(const uint8_t* source, TColorModel source_model, uint8_t* target, TColorModel target_model,
                      size_t count) {
    if (target_model == cmBGR) {
        ConvertToBGR(source, source_model, target, count);
    } else if (source_model == cmBGR) {
        ConvertFromBGR(source, target, target_model, count);
    }
}

bool ConvertByProfile(const uint8_t* source, TColorModel source_model, uint8_t* target, TColorModel target_model,
                      size_t count, TColorProfiles* profiles) {
    if (!ColorManagementEnabled || !profiles) return false;
    const bool has_own = profiles->ImageICCProfile && profiles->ImageICCProfile->HasProfile();
    std::optional<TRasterICC>& input = has_own ? profiles->ImageICCProfile : profiles->DefaultICCProfile;
    return input && input->HasProfile() && !input->Applied &&
           input->TransformPixels(profiles->GetOutputICCProfile(), source_model, target_model, 0, 0, source, target,
                                  count);
}

}  // namespace

TRasterICC& TColorProfiles::GetOutputICCProfile() {
    if (!OutputICCProfile) OutputICCProfile.emplace().LoadSRGBProfile();
    return *OutputICCProfile;
}

void ConvertColorRow(const uint8_t* source, TColorModel source_model, uint8_t* target, TColorModel target_model,
                     size_t count, TColorProfiles* profiles) {
    if (ConvertByProfile(source, source_model, target, target_model, count, profiles)) return;
    ConvertByFormula(source, source_model, target, target_model, count);
}

void ConvertColorRow(uint8_t* source, TColorModel source_model, uint8_t* target, TColorModel target_model, size_t count,
                     TColorProfiles* profiles) {
    if (ConvertByProfile(source, source_model, target, target_model, count, profiles)) return;
    if (source_model == cmInkCMYK && target_model == cmBGR) {
        InvertBytes(source, count * sizeof(TCMYK));
        source_model = cmCMYK;
    }
    ConvertByFormula(source, source_model, target, target_model, count);
}

}  // namespace reelpost::image
