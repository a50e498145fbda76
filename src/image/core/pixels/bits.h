#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// In a row of bits, bit 0 is the most significant bit of the first byte.

namespace reelpost::image {

constexpr uint8_t BitMask(size_t bit) { return 0x80 >> (bit & 7); }
constexpr bool TestBitMSB(const uint8_t* row, size_t bit) { return (row[bit >> 3] & BitMask(bit)) != 0; }
constexpr void WriteBitMSB(uint8_t* row, size_t bit, bool value) {
    row[bit >> 3] = value ? row[bit >> 3] | BitMask(bit) : row[bit >> 3] & ~BitMask(bit);
}

/// Keeps the target's bits before and after the run, and takes zeros for bits beyond `source_length` bytes.
/// Does nothing for a negative position. The two rows must not overlap.
void CopyBits(uint8_t* target, const uint8_t* source, int64_t target_bit, int64_t source_bit, int64_t count,
              int64_t source_length);

void FillBits(uint8_t* row, size_t first, size_t count, bool value);
/// Writes 255 for each set bit and 0 for each clear one.
void BitsToLevels(const uint8_t* row, uint8_t* levels, size_t count);
void InvertBytes(uint8_t* bytes, size_t count);

constexpr uint16_t ByteSwap16(uint16_t value) { return __builtin_bswap16(value); }
constexpr uint32_t ByteSwap32(uint32_t value) { return __builtin_bswap32(value); }

constexpr void ReverseDWordBits(uint32_t& value) {
    value = ByteSwap32(value);
    value = (value & 0xAAAAAAAA) >> 1 | (value & 0x55555555) << 1;
    value = (value & 0xCCCCCCCC) >> 2 | (value & 0x33333333) << 2;
    value = (value & 0xF0F0F0F0) >> 4 | (value & 0x0F0F0F0F) << 4;
}

constexpr void ReverseByteBits(uint8_t& value) {
    uint32_t wide = value;
    ReverseDWordBits(wide);
    value = wide >> 24;
}

/// The length of the lowest run of ones: the width of the channel that a bit mask selects.
constexpr int BitFieldWidth(uint32_t mask) { return mask == 0 ? 0 : std::countr_one(mask >> std::countr_zero(mask)); }

/// The bits needed to index `count` colours; -1 for none.
constexpr int CeilLog2(int count) { return count == 0 ? -1 : std::bit_width(static_cast<uint32_t>(count) - 1); }

/// Wraps at 32 bits, so that four 8-bit samples give 0.
constexpr int ColorCountFromBits(int bits_per_sample, int samples_per_pixel) {
    if (samples_per_pixel <= 0) return 1;
    const int64_t bits = int64_t{bits_per_sample & 31} * samples_per_pixel;
    return bits < 32 ? 1 << bits : 0;
}

bool CpuHasMMX();

}  // namespace reelpost::image
