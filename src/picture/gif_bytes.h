#pragma once

#include <string>
#include <vector>

#include "platform/base/stream.h"

namespace reelpost::picture {

/// The byte length of a row of `count` pixels, padded to `alignment` bits (a power of two).
constexpr int AlignBit(int count, int bits_per_pixel, int alignment) {
    return static_cast<int>((int64_t{count} * bits_per_pixel + alignment - 1) & ~int64_t{alignment - 1}) / 8;
}

/// The fewest bits, at least one, that number `colors` colours; 0 for none.
constexpr int Colors2bpp(int colors) {
    if (colors <= 0) return 0;
    int bits = 1;
    while ((1 << bits) < colors) ++bits;
    return bits;
}

/// The next byte, or -1 at the end of the stream.
inline int ReadByte(TStream& stream) {
    uint8_t byte;
    return stream.Read(&byte, 1) == 1 ? byte : -1;
}
inline void WriteByte(TStream& stream, uint8_t byte) { stream.WriteBuffer(&byte, 1); }

/// Reads exactly `size` bytes, or raises "Premature end of data".
void ReadCheck(TStream& stream, void* buffer, size_t size);

/// Each line as data sub-blocks of at most 255 bytes, then one empty block.
void WriteStrings(TStream& stream, const std::vector<std::string>& lines);
/// Each sub-block becomes a line, until an empty block or the end of the stream.
std::vector<std::string> ReadStrings(TStream& stream);

}  // namespace reelpost::picture
