#pragma once

#include "image/io/formats/format_driver.h"

// Twelve bytes that may come before an image in a stream, so that other data can follow it: a tag of four letters,
// a 32-bit zero and the image's length.

namespace reelpost::image {

/// Where the stream has a header with `tag`, reads the image behind it and leaves the stream after that image.
/// Otherwise answers false, with the stream where it was.
bool ReadBehindHeader(ImageJob& job, std::string_view tag, void (*read)(ImageJob&));

/// Puts a header before what `write` writes, if the job asks for headers.
void WriteBehindHeader(ImageJob& job, std::string_view tag, void (*write)(ImageJob&));

}  // namespace reelpost::image
