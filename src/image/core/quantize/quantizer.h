#pragma once

#include <functional>
#include <span>

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

class TRasterBitmap;

/// Chooses a palette for an image and finds the entry for any colour.
///
/// A colour `ra24RGB` image gets its own colours when they are few enough, and otherwise those that `QuantizerMethod`
/// finds. An `ra8p` image keeps its palette. Every other image that `IsAllGray` gets a ramp; the rest get nothing.
class TRasterQuantizer {
public:
    /// Fills at most the first `color_count` entries of `palette`, and leaves the others untouched.
    TRasterQuantizer(const TRasterBitmap& source, std::span<TRGB> palette, int color_count);

    /// For a colour `ra8p` source, a colour that is not in its palette gives 256.
    int RGBToIndex(TRGB color) const { return index_of_(color); }

private:
    std::function<int(TRGB)> index_of_;
};

/// The first entry with the least sum of channel differences; 0 for an empty palette.
int NearestPaletteIndex(std::span<const TRGB> palette, TRGB color);

}  // namespace reelpost::image
