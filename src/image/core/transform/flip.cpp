#include "image/core/transform/flip.h"

#include <algorithm>
#include <cstring>

#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

template <int kBits>
struct PixelCopier {
    void operator()(uint8_t* to, size_t to_x, const uint8_t* from, size_t from_x) const {
        if constexpr (kBits == 1) {
            WriteBitMSB(to, to_x, TestBitMSB(from, from_x));
        } else {
            std::memcpy(to + to_x * (kBits / 8), from + from_x * (kBits / 8), kBits / 8);
        }
    }
};

template <typename Work>
void WithPixelCopier(const TRasterBitmap& image, Work work) {
    switch (image.BitCount()) {
        case 1: return work(PixelCopier<1>());
        case 8: return work(PixelCopier<8>());
        case 16: return work(PixelCopier<16>());
        case 24: return work(PixelCopier<24>());
        case 32: return work(PixelCopier<32>());
        case 48: return work(PixelCopier<48>());
    }
}

size_t UsedBytes(const TRasterBitmap& image) { return PixelBytes(image.Width(), image.BitCount()); }

void MirrorRows(TRasterBitmap& image) {
    const int width = image.Width();
    Bytes old(UsedBytes(image));
    WithPixelCopier(image, [&](auto copy) {
        for (int y = 0; y < image.Height(); ++y) {
            uint8_t* row = image.RowPointer(y);
            std::copy_n(row, old.size(), old.begin());
            for (int x = 0; x < width; ++x) copy(row, x, old.data(), width - 1 - x);
        }
    });
}

// An image in a temporary file shows one row at a time.
void ExchangeRows(TRasterBitmap& image) {
    Bytes held(UsedBytes(image));
    for (int top = 0, bottom = image.Height() - 1; top < bottom; ++top, --bottom) {
        std::copy_n(std::as_const(image).RowPointer(top), held.size(), held.begin());
        std::swap_ranges(held.begin(), held.end(), image.RowPointer(bottom));
        std::ranges::copy(held, image.RowPointer(top));
    }
}

/// How many rows of a turned image one pass over the source gathers: few enough to stay in the cache, but many
/// where each pass reads a file.
int BandHeight(const TRasterBitmap& source, size_t row_size) {
    constexpr size_t kCacheRows = 64;
    constexpr size_t kFileBandSize = 32 << 20;
    const size_t rows = source.Location() == raFile ? std::max(kFileBandSize / row_size, kCacheRows) : kCacheRows;
    return std::min<size_t>(rows, source.Width());
}

/// Fills `target`, whose rows are the columns of `source`.
void TurnPixels(const TRasterBitmap& source, TRasterBitmap& target, bool clockwise) {
    const int width = source.Width(), height = source.Height();
    const size_t row_size = UsedBytes(target);
    const int band_height = BandHeight(source, row_size);
    Bytes band(row_size * band_height);
    WithPixelCopier(source, [&](auto copy) {
        for (int first = 0; first < width; first += band_height) {
            const int count = std::min(band_height, width - first);
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = source.RowPointer(y);
                const int target_x = clockwise ? height - 1 - y : y;
                for (int i = 0; i < count; ++i) copy(&band[i * row_size], target_x, row, first + i);
            }
            for (int i = 0; i < count; ++i) {
                const int target_y = clockwise ? first + i : width - 1 - first - i;
                std::copy_n(&band[i * row_size], row_size, target.RowToOverwrite(target_y));
            }
        }
    });
    target.Full = source.Full;
}

void RotateQuarter(TRasterBitmap& image, bool clockwise) {
    if (image.HasNoImage()) return;
    TRasterBitmap turned;
    static_cast<StorageSettings&>(turned) = image;
    turned.Reallocate(image.Height(), image.Width(), image.PixelFormat());
    turned.SetPalette(image.Palette());
    TurnPixels(image, turned, clockwise);
    if (image.HasAlphaChannel()) TurnPixels(*image.AlphaChannel(), *turned.GetAlphaChannel(), clockwise);
    // A platform bitmap may be someone else's, who must see the result in it.
    image.Location() == raTBitmap ? image.Assign(turned) : turned.MoveContentTo(image);
}

}  // namespace

void FlipBitmap(TRasterBitmap& image, TFlipDirection direction) {
    if (image.HasNoImage()) return;
    direction == fdLeftRight ? MirrorRows(image) : ExchangeRows(image);
    if (image.HasAlphaChannel()) FlipBitmap(*image.AlphaChannel(), direction);
}

void RotateQuarterCW(TRasterBitmap& image) { RotateQuarter(image, /*clockwise=*/true); }
void RotateQuarterCCW(TRasterBitmap& image) { RotateQuarter(image, /*clockwise=*/false); }

}  // namespace reelpost::image
