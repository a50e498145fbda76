#pragma once

#include <string>

#include "platform/base/exception.h"

namespace reelpost::picture {

/// Every failure of the GIF picture class and its parts.
struct GIFException : Exception {
    using Exception::Exception;
};

[[noreturn]] inline void Error(const std::string& message) { throw GIFException(message); }

// The texts that several classes raise or report.
inline constexpr char kPrematureEnd[] = "Premature end of data";
inline constexpr char kInvalidColorIndex[] = "Invalid color index";
inline constexpr char kColorTableOverflow[] = "Color table overflow";
inline constexpr char kWidthTooSmall[] = "Image width too small for contained frames";
inline constexpr char kHeightTooSmall[] = "Image height too small for contained frames";
inline constexpr char kExceedsScreen[] = "Image exceeds Logical Screen size";
inline constexpr char kTooLargeForData[] = "Image is too large for its data";

/// A picture beyond it is refused before anything of its size is allocated.
inline constexpr int64_t kMostPixels = 178'956'970;
/// The frames that a picture keeps: real animations have a few thousand. Beyond them a frame is refused.
inline constexpr int kMostFrames = 65'536;
/// The extensions that a picture keeps, room for a few to each frame, of which most animations give one. Beyond them
/// an extension is read and left out.
inline constexpr int kMostExtensions = 4 * kMostFrames;

[[noreturn]] inline void ErrorTooLarge(int64_t width, int64_t height) {
    Error("The picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
}

/// A code of twelve bits stands for at most 4096 pixels, so a byte of image data for at most this many.
inline constexpr int64_t kMostPixelsPerByte = 4096 * 8 / 12 + 1;
/// A file cut short leaves one frame unfinished, which may be as large as an ordinary screen; the frames of a picture
/// together may leave no more pixels than that beyond what their data can reach, so that they also cover a screen
/// larger than that only with pixels that their data holds.
inline constexpr int64_t kMostUnreachedPixels = 12 << 20;

}  // namespace reelpost::picture
