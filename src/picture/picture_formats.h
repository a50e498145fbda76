#pragma once

namespace reelpost::picture {

/// Registers every picture class of this library with `TPicture`. Call it once at start-up.
void RegisterPictureFormats();

/// ".gif", read and written by `TGIFPicture`.
void RegisterGifPictureFormat();

// ".png" is registered by `RegisterPngPictureFormat`, declared in "picture/png_picture.h".

}  // namespace reelpost::picture
