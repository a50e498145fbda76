#pragma once

#include <optional>

#include "image/core/color/icc_profile.h"

namespace reelpost::image {

/// The profiles that one image is loaded or saved with. Each getter creates its profile on first use.
struct TColorProfiles {
    TRasterICC& GetImageICCProfile() { return ImageICCProfile ? *ImageICCProfile : ImageICCProfile.emplace(); }
    TRasterICC& GetDefaultICCProfile() { return DefaultICCProfile ? *DefaultICCProfile : DefaultICCProfile.emplace(); }
    /// Starts out as sRGB.
    TRasterICC& GetOutputICCProfile();

    /// The one in the file.
    std::optional<TRasterICC> ImageICCProfile;
    /// Assumed for an image that has none.
    std::optional<TRasterICC> DefaultICCProfile;
    std::optional<TRasterICC> OutputICCProfile;
};

/// Converts `count` pixels: through `profiles` when `ColorManagementEnabled` is set and they can do it, else by fixed
/// formulas. Those lead from `cmBGR` to `cmCMYK`, `cmCIELab` and `cmGray`, and from all but `cmGray` to `cmBGR`; any
/// other pair writes nothing.
void ConvertColorRow(const uint8_t* source, TColorModel source_model, uint8_t* target, TColorModel target_model,
                     size_t count, TColorProfiles* profiles = nullptr);

/// The same, except that the formulas leave a `cmInkCMYK` source turned into `cmCMYK`.
void ConvertColorRow(uint8_t* source, TColorModel source_model, uint8_t* target, TColorModel target_model, size_t count,
                     TColorProfiles* profiles = nullptr);

}  // namespace reelpost::image
