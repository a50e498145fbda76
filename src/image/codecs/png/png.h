#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// Restores the stream's position.
bool IsPNGStream(TStream& stream);

/// Transparency goes into the bitmap's alpha channel. Bad or missing data sets the abort flag and keeps the rows read.
void ReadPNGStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   bool params_only = false);

/// One sample a pixel gives a palette or grey image of 1, 8 or 16 bits; anything else gives colour. `alpha_mask` has
/// 8 bits and the bitmap's size. A short write sets the abort flag; any other failure throws `EInvalidGraphic`.
void WritePNGStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    const TRasterMask* alpha_mask = nullptr);

}  // namespace reelpost::image
