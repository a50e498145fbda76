#pragma once

#include "image/codecs/camera_raw/raw_state.h"

// The containers that cameras wrap their sensor data in. They fill the fields of the state that they find and leave
// the others; a chain of offsets that comes back to where it has been, or runs off the file, ends the walk.

namespace reelpost::image {

/// A TIFF structure whose header starts at `base`, with its EXIF block, maker note and Kodak sub-directories.
void ParseTiffContainer(TRawDecoderState& state, int base);
/// One heap of a CIFF file, with the heaps inside it.
void ParseCiffHeap(TRawDecoderState& state, int offset, int length);
/// The property section of a Foveon file.
void ParseFoveon(TRawDecoderState& state);
/// The text header of a Rollei file.
void ParseRolleiHeader(TRawDecoderState& state);

}  // namespace reelpost::image
