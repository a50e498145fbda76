#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// Puts rows of palette indexes, one byte each, into an `ra8p`, `ra24RGB` or `ra1g` bitmap.
class IndexedTarget {
public:
    /// Indexes beyond `palette` are black. `bits` is the file's depth.
    IndexedTarget(TRasterBitmap& bitmap, std::span<const TRGB> palette, int bits);

    /// An index that need not be in the palette, such as a transparent one.
    void Allow(uint8_t index) { known_[index] = true; }
    void PutRow(int y, ByteSpan indexes);
    /// Whether some pixel named a colour that the file does not have.
    bool MetUnknownIndex() const { return met_unknown_; }

private:
    TRasterBitmap& bitmap_;
    std::array<TRGB32, 256> colors_{};
    std::array<bool, 256> known_{};
    bool all_known_;
    bool met_unknown_ = false;
};

}  // namespace reelpost::image
