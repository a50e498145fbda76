#include "image/core/pixels/row_bit_depth.h"

#include "image/core/pixels/pixel_conversion.h"
#include "image/core/quantize/quantizer.h"

namespace reelpost::image {

namespace {

constexpr bool IsIndexDepth(int bits) { return bits == 1 || bits == 4 || bits == 8; }

constexpr int ShiftOf(size_t x, int bits) { return 8 - bits - static_cast<int>(x * bits % 8); }

size_t IndexAt(const uint8_t* row, size_t x, int bits) {
    return row[x * bits / 8] >> ShiftOf(x, bits) & ((1 << bits) - 1);
}

template <typename IndexOf>
void PackIndexes(uint8_t* row, int bits, int count, IndexOf index_of) {
    std::fill_n(row, PixelBytes(count, bits), 0);
    for (size_t x = 0; x < static_cast<size_t>(count); ++x)
        row[x * bits / 8] |= (index_of(x) & ((1 << bits) - 1)) << ShiftOf(x, bits);
}

}  // namespace

int ConvertRowBitDepth(const uint8_t* source, uint8_t* target, int source_bits, int target_bits, int count,
                       std::span<const TRGB> palette, const TRasterQuantizer* quantizer) {
    if (count < 1 || (!IsIndexDepth(target_bits) && target_bits != 24)) return 0;
    const int size = static_cast<int>(PixelBytes(count, target_bits));
    if (source_bits == target_bits) {
        std::copy_n(source, size, target);
    } else if (source_bits == 32 && target_bits == 24) {
        ConvertPixelRow(source, ra32RGB, target, ra24RGB, count);
    } else if (source_bits == 24 && target_bits != 1) {
        if (quantizer == nullptr) throw EInvalidOperation("Reducing colours needs a quantizer");
        const auto* colors = reinterpret_cast<const TRGB*>(source);
        PackIndexes(target, target_bits, count, [&](size_t x) { return quantizer->RGBToIndex(colors[x]); });
    } else if (IsIndexDepth(source_bits) && target_bits == 24) {
        for (int x = 0; x < count; ++x) {
            const size_t index = IndexAt(source, x, source_bits);
            reinterpret_cast<TRGB*>(target)[x] = index < palette.size() ? palette[index] : kBlack;
        }
    } else if (IsIndexDepth(source_bits) && (source_bits < target_bits || (source_bits == 8 && target_bits == 1))) {
        PackIndexes(target, target_bits, count, [&](size_t x) { return IndexAt(source, x, source_bits); });
    }
    return size;
}

}  // namespace reelpost::image
