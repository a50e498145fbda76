#pragma once

namespace reelpost::picture {

/// Registers every picture class of this library with `TPicture`. Call it once at start-up.
void RegisterPictureFormats();

/// ".gif", read and written by `TGIFPicture`.
void RegisterGifPictureFormat();

// The PNG class registers itself through `void RegisterPngPictureFormat()`, declared in "picture/png_object.h".

}  // namespace reelpost::picture
