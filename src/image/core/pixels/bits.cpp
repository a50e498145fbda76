#include "image/core/pixels/bits.h"

#include <algorithm>

namespace reelpost::image {

namespace {

/// Lets `write(first_byte, byte_count)` set every byte that a run touches, then restores the bits around the run.
template <typename Write>
void WriteRun(uint8_t* row, size_t first, size_t count, Write write) {
    const size_t last = first + count - 1;
    uint8_t &head = row[first / 8], &tail = row[last / 8];
    const uint8_t head_mask = 0xFF00 >> first % 8, tail_mask = 0x7F >> last % 8;
    const uint8_t before = head & head_mask, after = tail & tail_mask;
    write(&head, &tail - &head + 1);
    head = (head & ~head_mask) | before;
    tail = (tail & ~tail_mask) | after;
}

}  // namespace

void CopyBits(uint8_t* target, const uint8_t* source, int64_t target_bit, int64_t source_bit, int64_t count,
              int64_t source_length) {
    if (count < 1 || target_bit < 0 || source_bit < 0) return;
    const int64_t readable = std::min(source_length, (source_bit + count + 7) / 8);
    const auto byte_at = [&](int64_t index) { return index >= 0 && index < readable ? source[index] : 0; };
    // The source bit that lands on the first bit of the first target byte; it may lie just before the row.
    const int64_t start = source_bit - target_bit % 8;
    const int64_t first = start >> 3;
    const int shift = start & 7;
    WriteRun(target, target_bit, count, [&](uint8_t* bytes, int64_t size) {
        for (int64_t i = 0; i < size; ++i) bytes[i] = (byte_at(first + i) << 8 | byte_at(first + i + 1)) >> (8 - shift);
    });
}

void FillBits(uint8_t* row, size_t first, size_t count, bool value) {
    if (count == 0) return;
    WriteRun(row, first, count, [&](uint8_t* bytes, size_t size) { std::fill_n(bytes, size, value ? 0xFF : 0); });
}

void BitsToLevels(const uint8_t* row, uint8_t* levels, size_t count) {
    for (size_t x = 0; x < count; ++x) levels[x] = TestBitMSB(row, x) ? 255 : 0;
}

void InvertBytes(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] = ~bytes[i];
}

bool CpuHasMMX() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}

}  // namespace reelpost::image
