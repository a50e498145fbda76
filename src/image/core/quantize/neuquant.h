#pragma once

#include <array>
#include <span>
#include <vector>

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

class TRasterBitmap;

/// Anthony Dekker's quantizer: a one-dimensional self-organising network that learns from a sample of the pixels.
class NeuQuant {
public:
    /// Fills all of `palette`, which is not empty, for an `ra24RGB` image. `quality` is as `NeuQuantQuality`.
    NeuQuant(const TRasterBitmap& source, std::span<TRGB> palette, int quality);

    int IndexOf(TRGB color) const;

private:
    struct Entry {
        TRGB color;
        int index;
    };

    void SortByGreen();
    void BuildGreenIndex();

    std::vector<Entry> entries_;
    /// Where in `entries_` a search for each green value starts.
    std::array<int, 256> green_index_{};
};

/// One pixel in this many is learnt from, from 1 to 30.
int NeuQuantSampleFactor(int64_t pixel_count, int quality);

}  // namespace reelpost::image
