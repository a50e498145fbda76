#pragma once

#include <array>
#include <memory>

#include "platform/base/bytes.h"

namespace reelpost::inline platform {

/// What the words of a `ColorCell` mean.
enum class ColorSpace {
    kGray,
    kRGB,
    kCMYK,          ///< 65535 is full ink.
    kLab,           ///< 0x8080 is an a or b of zero.
    kThreeChannel,  ///< Whatever a profile that is neither RGB nor Lab takes, such as YCbCr.
};

/// One colour, sixteen bits a channel. Words beyond the space's channels are ignored.
using ColorCell = std::array<uint16_t, 4>;

/// An open ICC profile.
class ColorProfile {
public:
    /// Null for bytes that are not a profile.
    static std::unique_ptr<ColorProfile> Open(ByteSpan bytes);
    static std::unique_ptr<ColorProfile> OpenSRGB();

    ColorProfile(const ColorProfile&) = delete;
    ~ColorProfile();

private:
    friend class ColorTransform;
    explicit ColorProfile(void* handle) : handle_(handle) {}

    void* handle_;
};

/// Carries colours from one profile to another with the perceptual intent. It may outlive the profiles.
class ColorTransform {
public:
    /// Null when a profile does not describe its space, or cannot be used in that direction.
    static std::unique_ptr<ColorTransform> Create(const ColorProfile& from, ColorSpace from_space,
                                                  const ColorProfile& to, ColorSpace to_space);

    ColorTransform(const ColorTransform&) = delete;
    ~ColorTransform();

    void Translate(std::span<ColorCell> cells) const;

private:
    explicit ColorTransform(void* handle) : handle_(handle) {}

    void* handle_;
};

}  // namespace reelpost::inline platform
