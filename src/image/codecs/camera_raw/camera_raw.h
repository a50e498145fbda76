#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// The unprocessed sensor files of digital cameras.

namespace reelpost::image {

/// Decodes the camera file that starts at the stream's position 0 into a 24-bit bitmap, or a 48-bit one with
/// `NativePixelFormat`, and fills the camera's parameters; with `params_only`, only the parameters. A file that is not
/// known, bad or cut short sets the abort flag; a Huffman table that needs more nodes than the decoder holds throws
/// `Exception`.
void ReadCameraRAWStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                         bool params_only);

/// Whether the stream is a camera file that the decoder knows. Restores the position.
bool IsCameraRAWStream(TStream& stream);

}  // namespace reelpost::image
