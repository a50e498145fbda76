#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace reelpost::inline platform {

/// Stretches `source` into `target` by taking the nearest pixel, and leaves the canvas as it was wherever `mask`
/// (one bit a pixel, the source's size) holds a 1.
void MaskedStretchBlit(TCanvas& canvas, const TRect& target, const TBitmap& source, const TBitmap& mask);

}  // namespace reelpost::inline platform
