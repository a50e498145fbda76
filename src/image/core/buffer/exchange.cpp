// Copies to and from the other holders of pixels: platform bitmaps, DIB bitmaps and masks.
#include "image/core/buffer/dib_bitmap.h"
#include "image/core/buffer/platform_bitmaps.h"
#include "image/core/buffer/raster_bitmap.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/pixels/pixel_conversion.h"
#include "image/core/pixels/row_bit_depth.h"

namespace reelpost::image {

namespace {

TRasterPixelFormat FormatFor(const TBitmap& bitmap) {
    if (bitmap.Monochrome()) return ra1g;
    if (bitmap.BitCount() <= 8) return ra8p;
    return bitmap.PixelFormat() == pf32bit ? ra32RGB : ra24RGB;
}

/// The low bits stay clear, so white comes out a little darker.
void WidenWords(const uint8_t* source, int green_bits, std::span<TRGB> colors) {
    for (TRGB& color : colors) {
        const auto word = Load<uint16_t>(source);
        color = MakeRGB((word >> (5 + green_bits) & 31) << 3, word >> 5 << (8 - green_bits) & 255, (word & 31) << 3);
        source += sizeof word;
    }
}

/// Between anything of one height that has `RowPointer`.
template <typename Source, typename Target>
void CopyRows(const Source& source, Target& target, int length) {
    if (length == 0) return;
    for (int y = 0; y < target.Height(); ++y) std::copy_n(source.RowPointer(y), length, target.RowPointer(y));
}

}  // namespace

void TRasterBitmap::CopyFromPlatformBitmap(const TBitmap& bitmap) {
    Full = false;
    if (Location() == raTBitmap) return CopyTBitmap(bitmap, GetPlatformBitmap());
    AllocateOrThrow(bitmap.Width(), bitmap.Height(), FormatFor(bitmap));
    // Entries that the bitmap lacks are black, also in an image that is used again.
    std::vector<TRGB> palette(PaletteCount());
    for (size_t i = 0; i < std::min(palette.size(), bitmap.Palette().size()); ++i)
        palette[i] = ColorToTRGB(bitmap.Palette()[i]);
    SetPalette(palette);
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* from = bitmap.ScanLine(y);
        uint8_t* to = RowToOverwrite(y);
        if (bitmap.BitCount() == BitCount()) {
            std::copy_n(from, std::min<size_t>(bitmap.RowLength(), RowLength()), to);
        } else if (bitmap.BitCount() == 16) {
            WidenWords(from, bitmap.PixelFormat() == pf16bit ? 6 : 5, std::span(reinterpret_cast<TRGB*>(to), Width()));
        } else {
            ConvertRowBitDepth(from, to, bitmap.BitCount(), 8, Width());
        }
    }
}

void TRasterBitmap::CopyFromDibBitmap(const TRasterDibbitmap& dib) {
    const TRasterPixelFormat format = dib.BitCount() == 8 ? ra8g : dib.PixelFormat();
    if (format == raNone) return;
    AllocateOrThrow(dib.Width(), dib.Height(), format);
    CopyRows(dib, *this, std::min(RowLength(), dib.RowLength()));
    Full = false;
}

void TRasterBitmap::CopyFromMask(const TRasterMask* mask) {
    if (mask == nullptr) return FillWithValue(ChannelCount() > 1 ? clWhite : 255);
    if (mask->BitsPerPixel() == 0) return;
    AllocateOrThrow(mask->Width(), mask->Height(), mask->BitsPerPixel() == 1 ? ra1g : ra8g);
    CopyRows(*mask, *this, std::min(RowLength(), mask->RowLen()));
    Full = mask->Full;
}

void TRasterBitmap::CopyToMask(TRasterMask& mask) const {
    const TRasterPixelFormat format = PixelFormat();
    if (format == ra1g || format == ra8g) {
        mask.AllocateBits(Width(), Height(), BitCount());
        CopyRows(*this, mask, std::min(RowLength(), mask.RowLen()));
        mask.Full = Full;
    } else if (format == ra24RGB) {
        mask.AllocateBits(Width(), Height(), 8);
        if (HasNoImage()) return;
        for (int y = 0; y < Height(); ++y) ConvertPixelRow(RowPointer(y), ra24RGB, mask.RowPointer(y), ra8g, Width());
    }
}

}  // namespace reelpost::image
