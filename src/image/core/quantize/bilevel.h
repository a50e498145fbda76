#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// In place of a grey level, a threshold may be one of these.
constexpr int kMeanThreshold = -1;
constexpr int kMaxEntropyThreshold = -2;

// These fill `target`, an `ra1g` image of the source's size, from any format.

/// A pixel is white from the threshold up.
void ThresholdToBilevel(const TRasterBitmap& source, TRasterBitmap& target, int threshold,
                        const ProgressCallback& progress = {});
/// With an ordered 8 x 8 pattern, which leaves nearly white areas clean.
void DitherToBilevel(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress = {});

// The same in place, for `ra24RGB` only. The alpha channel stays.
void ConvertToBilevelThreshold(TRasterBitmap& image, int threshold, const ProgressCallback& progress = {});
void ConvertToBilevelOrdered(TRasterBitmap& image, const ProgressCallback& progress = {});

std::array<int64_t, 256> GrayHistogram(const TRasterBitmap& image);
/// The mean of the rows' means, each rounded down.
TRGB MeanRGB(const TRasterBitmap& image);

struct TwoColorImage {
    TRasterBitmap Bits;
    /// The colours of a clear and of a set bit; the first is the darker.
    TRGB Color0, Color1;
};

/// Nothing unless the image has exactly two colours.
std::optional<TwoColorImage> TwoColorsToBilevel(const TRasterBitmap& image);

/// Complements every byte of every row, padding included.
void InvertBitmapBits(TRasterBitmap& image);

}  // namespace reelpost::image
