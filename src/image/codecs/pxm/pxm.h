#pragma once

#include <string>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// Portable bitmaps, greymaps and pixmaps, in their text (P1 to P3) and binary (P4 to P6) forms.

namespace reelpost::image {

/// The next run of letters and digits, or "#" and the trimmed text of a comment line. Empty or partial at the end of
/// the stream. The byte that ends a token is consumed.
std::string ReadPXMToken(TStream& stream);

/// The position is restored.
bool IsPXMStream(TStream& stream);

/// Leaves the stream after the pixels. A bad header or missing pixels set the abort flag, keeping the rows read.
void ReadPXMStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   bool params_only = false);

/// The magic follows `BitsPerSample`, `SamplesPerPixel` and the pixel format; the image is never changed. A layout
/// that none fits, or a short write, sets the abort flag.
void WritePXMStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

}  // namespace reelpost::image
