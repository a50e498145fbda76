#pragma once

#include <cstdint>

namespace reelpost::inline platform {

// The numbers of both appear in stored streams.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

/// Swaps left and right unless `mode` is left-to-right.
constexpr TAlignment MirroredFor(TBiDiMode mode, TAlignment alignment) {
    if (mode == bdLeftToRight || alignment == taCenter) return alignment;
    return alignment == taLeftJustify ? taRightJustify : taLeftJustify;
}

}  // namespace reelpost::inline platform
