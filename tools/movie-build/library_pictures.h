#pragma once

#include <string>

namespace reelpost::movie {

class TFlashImage;

/// Loads what the image library reads, PNG and GIF among them, into a movie's image: the colours, and the alpha
/// channel when the picture has one. Throws when the file holds no picture.
void LoadLibraryPicture(TFlashImage& image, const std::string& file_name);

}  // namespace reelpost::movie
