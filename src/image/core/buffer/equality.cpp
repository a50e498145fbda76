#include "image/core/buffer/equality.h"

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

namespace {

bool SamePixels(const TRasterBitmap& a, const TRasterBitmap& b) {
    if (a.HasNoImage()) return true;
    const int64_t bits = int64_t{a.Width()} * a.BitCount();
    const int64_t bytes = bits / 8;
    const uint8_t last_bits = 0xFF00 >> bits % 8;
    for (int y = 0; y < a.Height(); ++y) {
        const uint8_t *row_a = a.RowPointer(y), *row_b = b.RowPointer(y);
        if (!std::equal(row_a, row_a + bytes, row_b)) return false;
        if (last_bits != 0 && ((row_a[bytes] ^ row_b[bytes]) & last_bits) != 0) return false;
    }
    return true;
}

}  // namespace

bool BitmapsEqual(const TRasterBitmap& a, const TRasterBitmap& b) {
    return a.Size() == b.Size() && a.PixelFormat() == b.PixelFormat() && a.HasAlphaChannel() == b.HasAlphaChannel() &&
           std::ranges::equal(a.Palette(), b.Palette()) && SamePixels(a, b) &&
           (!a.HasAlphaChannel() || BitmapsEqual(*a.AlphaChannel(), *b.AlphaChannel()));
}

}  // namespace reelpost::image
