#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/codecs/params/file_type.h"
#include "platform/base/geometry.h"

namespace reelpost::image {

/// A decorative frame picture that the library carries, and where a picture placed in it belongs.
struct TRasterPresetImage {
    /// Of the encoded picture, in bytes.
    uint32_t Size = 0;
    /// The encoded picture, which the library keeps until `FreePresetImages`.
    const uint8_t* Data = nullptr;
    TIOFileType Format = ioPNG;
    /// The frame's opening, in pixels.
    TRect Opening;
};

/// The four frames: a slide mount, a film strip, a notepad page and a picture frame. Null until
/// `BuildPresetImages` and after `FreePresetImages`.
extern std::vector<std::unique_ptr<TRasterPresetImage>>* PresetImages;

/// Draws and encodes the pictures, once however often it is called; nothing in the library calls it for itself.
void BuildPresetImages();
void FreePresetImages();

}  // namespace reelpost::image
