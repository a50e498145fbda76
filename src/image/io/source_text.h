#pragma once

#include "image/core/buffer/raster_bitmap.h"

// An image as text that a program can embed. Lines end with CR LF.

namespace reelpost::image {

enum TTextFormat { tfByteArray, tfHex, tfBase64, tfCharacterPicture };

/// A constant declaration named after `file_name`. `data` is not empty.
std::string ByteArrayText(std::u16string_view file_name, ByteSpan data);
/// The size, then the bytes separated by commas. `data` is not empty.
std::string HexText(ByteSpan data);
std::string Base64Text(ByteSpan data);
/// One character for each pixel of an `ra24RGB` image, the denser the darker.
std::string CharacterPicture(const TRasterBitmap& image);

}  // namespace reelpost::image
