#pragma once

#include <memory>

#include "image/core/color/color_model.h"
#include "platform/base/stream.h"
#include "platform/graphics/color_management.h"

namespace reelpost::image {

/// An ICC colour profile: its bytes as an image file holds them, and the means to convert pixels out of it.
/// One thread at a time may use it.
class TRasterICC {
public:
    TRasterICC() = default;
    /// Copying is `Assign`.
    TRasterICC(const TRasterICC& other) { Assign(other); }
    TRasterICC& operator=(const TRasterICC& other);

    /// Bytes that are not a valid profile are kept all the same, but `HasProfile` is false.
    void LoadFromBuffer(ByteSpan bytes);
    /// Opens the built-in profile, which has no bytes.
    void LoadSRGBProfile();
    /// Takes the source's profile as one that is not applied yet.
    void Assign(const TRasterICC& source);
    void Clear();

    ByteSpan ProfileBytes() const { return bytes_; }
    /// Unless `raw`, a 32-bit length comes first.
    void SaveToStream(TStream& stream, bool raw) const;

    /// The texts of the tags "cprt" and "desc".
    const std::string& CprtText() const { return copyright_; }
    const std::string& DescText() const { return description_; }

    void OpenProfile();
    void CloseProfile();
    bool HasProfile() const { return profile_ != nullptr; }

    /// Converts pixels in this profile to those of `target`, and keeps the transform for the next row. The output
    /// model is `cmBGR` or `cmCMYK`; with a model of the same size, `output` may be `input`. False, with nothing
    /// written, when these profiles cannot do it. `intent` and `flags` only tell one transform from another.
    bool TransformPixels(const TRasterICC& target, TColorModel input_model, TColorModel output_model, int intent,
                         int flags, const uint8_t* input, uint8_t* output, size_t count);
    bool HasTransform() const { return transform_ != nullptr; }
    /// Ends a conversion. If there was one, the profile counts as `Applied`.
    void FreeTransform();

    /// The image's pixels have been converted, so the profile no longer describes them.
    bool Applied = false;

private:
    struct TransformSettings {
        std::shared_ptr<const ColorProfile> target;
        TColorModel input_model = cmRGB;
        TColorModel output_model = cmRGB;
        int intent = 0;
        int flags = 0;
        bool operator==(const TransformSettings&) const = default;
    };

    void ParseTextTags();

    Bytes bytes_;
    bool is_srgb_ = false;
    std::string copyright_;
    std::string description_;
    std::shared_ptr<const ColorProfile> profile_;
    std::unique_ptr<ColorTransform> transform_;
    TransformSettings transform_settings_;
};

}  // namespace reelpost::image
