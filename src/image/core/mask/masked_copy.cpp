#include "image/core/buffer/raster_bitmap.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_conversion.h"

namespace reelpost::image {

namespace {

/// The part of a mask's bounding box that both images cover, and where their corners lie in the mask.
struct WorkArea {
    WorkArea(const TRasterMask& mask, TSize target_size, TSize source_size, bool target_cropped, bool source_cropped) {
        if (mask.IsEmpty()) return;
        const TPoint corner{mask.X1, mask.Y1};
        if (target_cropped) target_corner = corner;
        if (source_cropped) source_corner = corner;
        rect = TRect{mask.X1, mask.Y1, mask.X2 + 1, mask.Y2 + 1}
                   .Intersected({0, 0, mask.Width(), mask.Height()})
                   .Intersected(TRect::At(target_corner, target_size))
                   .Intersected(TRect::At(source_corner, source_size));
    }

    TRect rect;
    TPoint target_corner;
    TPoint source_corner;
};

/// From 0 to 255 at either depth.
int WeightAt(const uint8_t* row, int x, bool one_bit) { return one_bit ? TestBitMSB(row, x) * 255 : row[x]; }

/// Calls `write(target_row, target_x, source_row, source_x, weight)` for every pixel of the area. Without a source,
/// its row is null.
template <typename Write>
void ForEachPixel(const TRasterMask& mask, const WorkArea& area, TRasterBitmap& target, const TRasterBitmap* source,
                  Write write) {
    const bool one_bit = mask.BitsPerPixel() == 1;
    for (int y = area.rect.Top; y < area.rect.Bottom; ++y) {
        const uint8_t* weights = mask.RowPointer(y);
        const uint8_t* from = source ? source->RowPointer(y - area.source_corner.Y) : nullptr;
        uint8_t* to = target.RowPointer(y - area.target_corner.Y);
        for (int x = area.rect.Left; x < area.rect.Right; ++x)
            write(to, x - area.target_corner.X, from, x - area.source_corner.X, WeightAt(weights, x, one_bit));
    }
}

template <typename Pixel, typename Combine>
void CombinePixels(const TRasterMask& mask, const WorkArea& area, TRasterBitmap& target, const TRasterBitmap& source,
                   Combine combine) {
    ForEachPixel(mask, area, target, &source, [&](uint8_t* to, int x, const uint8_t* from, int from_x, int weight) {
        Pixel& pixel = reinterpret_cast<Pixel*>(to)[x];
        pixel = combine(pixel, reinterpret_cast<const Pixel*>(from)[from_x], weight);
    });
}

void CopyPixels(const TRasterMask& mask, const WorkArea& area, TRasterBitmap& target, const TRasterBitmap& source) {
    const TRasterPixelFormat format = source.PixelFormat();
    const auto mix = [](auto old, auto fresh, int weight) { return Mix(old, fresh, weight); };
    const auto choose = [](auto old, auto fresh, int weight) { return weight >= 128 ? fresh : old; };
    if (format == ra1g) {
        ForEachPixel(mask, area, target, &source, [](uint8_t* to, int x, const uint8_t* from, int from_x, int weight) {
            if (weight != 0) WriteBitMSB(to, x, TestBitMSB(from, from_x));
        });
    } else if (format == ra8p || (mask.BitsPerPixel() == 1 && format != ra32RGB)) {
        WithPixelType(format, [&]<typename Pixel>(Pixel) { CombinePixels<Pixel>(mask, area, target, source, choose); });
    } else if (format == ra8g) {
        CombinePixels<uint8_t>(mask, area, target, source, mix);
    } else if (format == ra24RGB) {
        CombinePixels<TRGB>(mask, area, target, source, mix);
    }
}

}  // namespace

void TRasterMask::CopyMaskedPixels(TRasterBitmap& target, const TRasterBitmap& source, bool target_cropped,
                                   bool source_cropped, bool write_alpha) const {
    if (target.PixelFormat() == source.PixelFormat()) {
        CopyPixels(*this, WorkArea(*this, target.Size(), source.Size(), target_cropped, source_cropped), target,
                   source);
        target.Full = target.Full && source.Full;
    }
    if (write_alpha) MaskToAlpha(target, source, target_cropped, source_cropped);
}

void TRasterMask::MaskToAlpha(TRasterBitmap& target, const TRasterBitmap& source, bool target_cropped,
                              bool source_cropped) const {
    TRasterBitmap* target_alpha = target.GetAlphaChannel();
    if (target_alpha == nullptr) return;
    const TRasterBitmap* source_alpha = source.AlphaChannel();
    const WorkArea area(*this, target_alpha->Size(), (source_alpha ? *source_alpha : source).Size(), target_cropped,
                        source_cropped);
    ForEachPixel(*this, area, *target_alpha, source_alpha,
                 [](uint8_t* to, int x, const uint8_t* from, int from_x, int weight) {
                     to[x] = std::min(from ? from[from_x] : 255, weight);
                 });
    target_alpha->Full = false;
}

}  // namespace reelpost::image
