#pragma once

#include <array>

#include "platform/base/bytes.h"

namespace reelpost::image::ljpeg {

/// The codes of one table of difference categories, in the canonical order of their lengths.
class HuffmanTable {
public:
    static constexpr int kLookupBits = 9;
    static constexpr int kMostSymbols = 17;

    /// False for more than 17 codes, more codes of a length than it has room for, or a category above 16.
    bool Define(std::span<const uint8_t, 16> counts, ByteSpan symbols);

    /// The category that the bits (most significant first) start with, and the code's length. When no code matches
    /// up to the longest length, the last symbol that the table defines.
    struct Match {
        uint8_t symbol = 0;
        uint8_t length = 0;
    };
    Match Lookup(uint32_t next_16_bits) const;

private:
    std::array<Match, 1 << kLookupBits> fast_{};
    /// By length 1 to 16: the largest code plus one, and where the symbols of that length start.
    std::array<int32_t, 17> end_code_{}, first_code_{}, first_index_{};
    std::array<uint8_t, kMostSymbols> symbols_{};
    int longest_ = 0;
    uint8_t last_symbol_ = 0;
};

}  // namespace reelpost::image::ljpeg
