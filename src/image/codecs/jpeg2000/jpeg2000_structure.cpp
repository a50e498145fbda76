#include "image/codecs/jpeg2000/jpeg2000_structure.h"

#include <algorithm>

namespace reelpost::image::j2k {
namespace {

/// `value` / 2^`exponent`, rounded up.
uint64_t DivideUp(uint64_t value, int exponent) {
    if (exponent >= 63) return value > 0 ? 1 : 0;
    return (value + (uint64_t{1} << exponent) - 1) >> exponent;
}

}  // namespace

std::optional<CodingStyle> ParseCodingStyle(ByteSpan content, int component_field) {
    // A COD segment holds its style, then the progression, layers and transform; a COC, its component and style.
    const size_t style_at = component_field, coding_at = component_field == 0 ? 5 : component_field + 1;
    if (content.size() < coding_at + 5) return std::nullopt;
    const bool precincts_given = content[style_at] & 1;
    CodingStyle style;
    style.levels = content[coding_at];
    style.block_width = content[coding_at + 1] + 2;
    style.block_height = content[coding_at + 2] + 2;
    if (style.levels >= CodingStyle::kMostResolutions || style.block_width > 10 || style.block_height > 10)
        return std::nullopt;
    if (!precincts_given) return style;
    const size_t precincts_at = coding_at + 5;
    if (content.size() < precincts_at + style.levels + 1) return std::nullopt;
    for (int r = 0; r <= style.levels; ++r) {
        style.precinct_width[r] = content[precincts_at + r] & 0x0F;
        style.precinct_height[r] = content[precincts_at + r] >> 4;
    }
    return style;
}

CodingUnits CodingUnitsOf(uint64_t width, uint64_t height, const CodingStyle& style) {
    CodingUnits units;
    for (int r = 0; r <= style.levels; ++r) {
        const int shift = style.levels - r;
        const uint64_t columns = DivideUp(width, shift), rows = DivideUp(height, shift);
        if (columns == 0 || rows == 0) continue;
        const int precinct_width = style.precinct_width[r], precinct_height = style.precinct_height[r];
        units.precincts += DivideUp(columns, precinct_width) * DivideUp(rows, precinct_height);
        // Below the lowest resolution, a precinct's bands are half its size, and a code-block never passes them.
        const int lower = r > 0 ? 1 : 0;
        const int block_width = std::clamp(precinct_width - lower, 0, style.block_width),
                  block_height = std::clamp(precinct_height - lower, 0, style.block_height);
        const uint64_t bands = r > 0 ? 3 : 1;
        units.blocks +=
            bands * DivideUp(DivideUp(columns, lower), block_width) * DivideUp(DivideUp(rows, lower), block_height);
    }
    return units;
}

}  // namespace reelpost::image::j2k
