#pragma once

#include "image/codecs/params/io_params.h"

namespace reelpost::image {

/// Replaces a resolution below 2 by the library's default.
void FixDPI(TIOParamsVals& params);

/// Resamples an image, alpha channel included, so that its pixels become square. The longer side stays.
/// The owner of `params` is not told of the new resolution.
void AdjustDPI(TRasterBitmap& bitmap, TIOParamsVals& params, bool filtered);

/// The same into a new image without alpha; nothing when the pixels are square already.
std::optional<TRasterBitmap> ResampleToSquareDPI(const TRasterBitmap& bitmap, TIOParamsVals& params, bool filtered);

}  // namespace reelpost::image
