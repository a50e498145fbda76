#include "image/codecs/common/indexed_target.h"

#include <algorithm>
#include <cstring>

#include "image/core/pixels/bits.h"

namespace reelpost::image {

IndexedTarget::IndexedTarget(TRasterBitmap& bitmap, std::span<const TRGB> palette, int bits)
    : bitmap_(bitmap), all_known_(palette.size() >= colors_.size()) {
    std::array<TRGB, 256> whole_palette{};
    for (size_t i = 0; i < std::min(palette.size(), colors_.size()); ++i) {
        whole_palette[i] = colors_[i].Color = palette[i];
        known_[i] = true;
    }
    if (bitmap.PixelFormat() != ra8p) return;
    bitmap.SetPalette(whole_palette);
    bitmap.PaletteColors = 1 << bits;
}

void IndexedTarget::PutRow(int y, ByteSpan indexes) {
    if (!all_known_ && !std::ranges::all_of(indexes, [&](uint8_t index) { return known_[index]; })) met_unknown_ = true;

    uint8_t* row = bitmap_.RowToOverwrite(y);
    if (bitmap_.PixelFormat() == ra24RGB) {
        // Copying four bytes is faster than three; the next pixel covers the spare one.
        const size_t last = indexes.size() - 1;
        for (size_t x = 0; x < last; ++x) std::memcpy(row + x * sizeof(TRGB), &colors_[indexes[x]], sizeof(TRGB32));
        std::memcpy(row + last * sizeof(TRGB), &colors_[indexes[last]], sizeof(TRGB));
    } else if (bitmap_.PixelFormat() == ra1g) {
        for (size_t x = 0; x < indexes.size(); ++x) WriteBitMSB(row, x, indexes[x] == 1);
    } else {
        std::memcpy(row, indexes.data(), indexes.size());
    }
}

}  // namespace reelpost::image
