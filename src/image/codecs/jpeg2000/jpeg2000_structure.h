#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/bytes.h"

// What the library builds for a code stream before it decodes a sample: a precinct for each part of each resolution
// of each tile-component, and a code-block for each part of each band of a precinct. Their number follows what the
// headers declare, not the bytes that code them, so it is counted from the headers first.

namespace reelpost::image::j2k {

/// How the samples of a component are coded, sizes as powers of two.
struct CodingStyle {
    static constexpr int kMostResolutions = 33;

    int levels = 5;
    int block_width = 6, block_height = 6;
    std::array<uint8_t, kMostResolutions> precinct_width, precinct_height;

    CodingStyle() {
        precinct_width.fill(15);
        precinct_height.fill(15);
    }
};

/// The style that a COD segment's content gives (`component_field` 0), or a COC segment's, whose component takes
/// one byte or, with `component_field` 2, two. Nothing where the segment is too short or out of range.
std::optional<CodingStyle> ParseCodingStyle(ByteSpan content, int component_field);

/// The precincts and code-blocks of a tile-component.
struct CodingUnits {
    uint64_t precincts = 0, blocks = 0;

    uint64_t Total() const { return precincts + blocks; }
};

/// Those of a tile-component of `width` x `height` samples.
CodingUnits CodingUnitsOf(uint64_t width, uint64_t height, const CodingStyle& style);

/// What each precinct and code-block costs the library, with what it keeps for it, as measured on tiny blocks.
inline constexpr int64_t kBytesPerCodingUnit = 512;

}  // namespace reelpost::image::j2k
