#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace reelpost::picture {

class TChunkIHDR;

/// Which pixels of an image row a row of the file holds: `count` of them, from `first` on, every `step`.
struct PngColumns {
    uint32_t first = 0;
    uint32_t step = 1;
    uint32_t count = 0;
};

/// Puts a row of unfiltered file samples into image row `y`, with the gamma of the colour channels, and keeps them
/// where the header keeps the file's samples.
void PlaceSamples(TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, const uint8_t* samples, int y,
                  PngColumns columns);
/// Takes the file samples of image row `y` into `samples`, which holds the row's bytes, with the inverse gamma; a
/// pixel that still shows what its kept samples give through `gamma` takes those samples instead.
void TakeSamples(const TChunkIHDR& header, const std::array<uint8_t, 256>& gamma,
                 const std::array<uint8_t, 256>& inverse, uint8_t* samples, size_t size, int y, PngColumns columns);

/// The file's samples of pixel (`x`, `y`) while it still shows what they gave through `gamma`; null otherwise, and
/// where the header does not keep them.
const uint8_t* UnchangedFileSamples(const TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, int x, int y);

}  // namespace reelpost::picture
