#pragma once

#include "platform/graphics/bitmap.h"

namespace reelpost::image {

/// `count` samples of a Gaussian that peaks at `high` in the middle, and falls toward `low` the faster the greater
/// `steepness` is.
std::vector<double> BellCurve(int count, int low, int high, double steepness);

/// These make the bitmap a 24-bit one of that size.
void FillGreyStripes(TBitmap& bitmap, int width, int height);
/// Like brushed metal: light in the middle, with random horizontal streaks.
void FillGreyNoiseGradient(TBitmap& bitmap, int width, int height);

}  // namespace reelpost::image
