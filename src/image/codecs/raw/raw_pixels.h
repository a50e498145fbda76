#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// Fills `bitmap`, whose size and pixel format the caller has set, with pixels that have no header: `RAWHeaderSize`
/// bytes from the stream's position are skipped, each stored row is aligned to `RAWRowAlign` bits, and colours may
/// lie in planes. Missing pixels, or a pixel format that is not read, set the abort flag, keeping the rows read.
void ReadRawPixelsStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

}  // namespace reelpost::image
