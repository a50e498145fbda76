#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// Wireless bitmaps of type 0: black and white, 1 for white.

namespace reelpost::image {

/// Seven bits a byte, the most significant group first, at most four bytes. Sets `complete` false at the stream's end.
uint32_t ReadWBMPMultiByteInt(TStream& stream, bool* complete = nullptr);

/// Leaves the stream after the pixels. A bad header or missing pixels set the abort flag, keeping the rows read.
void ReadWBMPStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    bool params_only = false);

/// An image of another format is reduced to black and white on a copy. A short write sets the abort flag.
void WriteWBMPStream(TStream& stream, const TRasterBitmap& bitmap, TProgressRecord& progress);

}  // namespace reelpost::image
