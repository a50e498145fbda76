#include "image/core/buffer/raster_bitmap.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_conversion.h"
#include "image/core/pixels/row_bit_depth.h"
#include "image/core/quantize/bilevel.h"
#include "image/core/quantize/quantizer.h"

namespace reelpost::image {

namespace {

bool PassesThrough24Bits(TRasterPixelFormat from, TRasterPixelFormat to, TBilevelMethod method) {
    if (from == to || from == raNone || to == raNone || to == ra24RGB) return false;
    if (from == ra32RGB || to == raCMYK || to == raCIELab) return true;
    if (from == raCMYK || from == raCIELab) return to != ra32RGB;
    return from == raRGB48 && (to == ra8p || (to == ra1g && method == bmThreshold));
}

/// `format` is the target's, or `ra8g` for a palette that is a grey ramp.
void ConvertRows(const TRasterBitmap& source, TRasterBitmap& target, TRasterPixelFormat format) {
    const TRasterPixelFormat from = source.PixelFormat();
    const int width = source.Width();
    // Bits become grey levels first, and indexes colours.
    const TRasterPixelFormat unpacked = from == ra1g ? ra8g : from == ra8p ? ra24RGB : from;
    Bytes buffer(unpacked == from ? 0 : PixelBytes(width, BitCountOf(unpacked)));
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* row = source.RowPointer(y);
        if (from == ra1g) {
            BitsToLevels(row, buffer.data(), width);
        } else if (from == ra8p) {
            source.ReadRowAsRGB(0, y, {reinterpret_cast<TRGB*>(buffer.data()), static_cast<size_t>(width)});
        }
        ConvertPixelRow(unpacked == from ? row : buffer.data(), unpacked, target.RowToOverwrite(y), format, width);
    }
}

void ConvertToIndexes(const TRasterBitmap& source, TRasterBitmap& target, const TRasterQuantizer* quantizer) {
    for (int y = 0; y < source.Height(); ++y) {
        ConvertRowBitDepth(source.RowPointer(y), target.RowToOverwrite(y), source.BitCount(), 8, source.Width(), {},
                           quantizer);
    }
}

void ConvertToPalette(const TRasterBitmap& source, TRasterBitmap& target) {
    std::array<TRGB, 256> palette{};
    if (source.PixelFormat() == ra1g) {
        ConvertToIndexes(source, target, nullptr);
        target.SetPalette(std::array{kBlack, kWhite});
    } else if (IsGrayFormat(source.PixelFormat())) {
        ConvertRows(source, target, ra8g);
        for (size_t level = 0; level < palette.size(); ++level) palette[level] = MakeGray(level);
        target.SetPalette(palette);
    } else if (source.PixelFormat() == ra24RGB) {
        const TRasterQuantizer quantizer(source, palette, std::max(target.PaletteColors, 1));
        ConvertToIndexes(source, target, &quantizer);
        target.SetPalette(palette);
    } else {
        TRasterBitmap colors(source.Width(), source.Height(), ra24RGB);
        ConvertRows(source, colors, ra24RGB);
        ConvertToPalette(colors, target);
    }
}

void ConvertPixels(const TRasterBitmap& source, TRasterBitmap& target) {
    const TRasterPixelFormat format = target.PixelFormat();
    if (source.HasNoImage() || target.HasNoImage() || source.PixelFormat() == format) return;
    target.Full = false;
    if (format == ra8p) return ConvertToPalette(source, target);
    if (format != ra1g) return ConvertRows(source, target, format);
    if (target.BilevelMethod == bmOrderedDither) DitherToBilevel(source, target);
    if (target.BilevelMethod == bmThreshold) ThresholdToBilevel(source, target, kMeanThreshold);
}

}  // namespace

void TRasterBitmap::ChangePixelFormat(TRasterPixelFormat format) {
    if (format == PixelFormat()) return;
    TRasterBitmap converted = Blank(Size(), format, Location() == raTBitmap ? raMemory : Location(), RowAlignment());
    ConvertPixels(*this, converted);
    if (LocationFor(format) == raTBitmap) {
        // A platform bitmap whose palette is the grey ramp would pass for `ra8g`.
        TRasterBitmap on_platform = CopyOf(converted, raTBitmap, RowAlignment());
        if (on_platform.PixelFormat() == format) converted = std::move(on_platform);
    }
    Adopt(std::move(converted));
}

void TRasterBitmap::ConvertPixelsFrom(TRasterBitmap& source) {
    if (source.Size() != Size() || Location() == raTBitmap || &source == this) return;
    if (PassesThrough24Bits(source.PixelFormat(), PixelFormat(), BilevelMethod)) source.ChangePixelFormat(ra24RGB);
    ConvertPixels(source, *this);
    alpha_ = std::move(source.alpha_);
}

void TRasterBitmap::ReadRowAsRGB(int x, int y, std::span<TRGB> colors) const {
    const TRasterPixelFormat format = PixelFormat();
    if (format == raNone) return std::fill(colors.begin(), colors.end(), kBlack);
    if (x < 0 || x + std::ssize(colors) > Width()) throw EInvalidOperation("Pixel index out of range");
    const uint8_t* row = RowPointer(y);
    if (format == ra1g) {
        for (TRGB& color : colors) color = TestBitMSB(row, x++) ? kWhite : kBlack;
    } else if (format == ra8p) {
        const std::span<const TRGB> palette = Palette();
        for (TRGB& color : colors) color = palette[row[x++]];
    } else {
        ConvertPixelRow(row + PixelBytes(x, BitCountOf(format)), format, reinterpret_cast<uint8_t*>(colors.data()),
                        ra24RGB, static_cast<int>(colors.size()));
    }
}

TRGB TRasterBitmap::GetPixelAsRGB(int x, int y) const {
    TRGB color;
    ReadRowAsRGB(x, y, {&color, 1});
    return color;
}

}  // namespace reelpost::image
