#pragma once

#include <span>

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

class TRasterQuantizer;

/// Converts `count` pixels of a row, and answers the bytes that they take at `target_bits`: 0 unless that is 1, 4, 8
/// or 24. Indexes of 1, 4 or 8 bits are widened or looked up in `palette`, and 8 bits narrowed to 1; 24 bits are
/// narrowed to 4 or 8 by `quantizer`; 32 bits lose their fourth byte. Other pairs write nothing.
int ConvertRowBitDepth(const uint8_t* source, uint8_t* target, int source_bits, int target_bits, int count,
                       std::span<const TRGB> palette = {}, const TRasterQuantizer* quantizer = nullptr);

}  // namespace reelpost::image
