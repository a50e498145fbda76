#include "image/codecs/common/source_rows.h"

#include <algorithm>

#include "image/core/pixels/pixel_conversion.h"
#include "image/core/quantize/bilevel.h"

namespace reelpost::image {
namespace {

TRasterBitmap ConvertedCopy(const TRasterBitmap& image, TRasterPixelFormat format) {
    TRasterBitmap copy(image);
    copy.RemoveAlphaChannel();
    copy.ChangePixelFormat(format);
    return copy;
}

bool IndexesFit(const TRasterBitmap& image, int color_count) {
    for (int y = 0; y < image.Height() && color_count < 256; ++y) {
        const ByteSpan row(image.RowPointer(y), image.Width());
        if (std::ranges::any_of(row, [=](int index) { return index >= color_count; })) return false;
    }
    return true;
}

std::optional<TRasterBitmap> CopyForQuantizer(const TRasterBitmap& image, int color_count) {
    const TRasterPixelFormat format = image.PixelFormat();
    if (format == ra24RGB || IsGrayFormat(format) || (format == ra8p && IndexesFit(image, color_count))) return {};
    return ConvertedCopy(image, ra24RGB);
}

}  // namespace

std::span<const TRGB> ColorRows::Row(int y) {
    if (image_.PixelFormat() == ra24RGB) return {image_.Row<TRGB>(y), static_cast<size_t>(image_.Width())};
    row_.resize(image_.Width());
    image_.ReadRowAsRGB(0, y, row_);
    return row_;
}

BilevelImage::BilevelImage(const TRasterBitmap& image) : image_(image) {
    if (image.PixelFormat() == ra1g) return;
    if (std::optional<TwoColorImage> two = TwoColorsToBilevel(image)) {
        copy_ = std::move(two->Bits);
        palette_ = {two->Color0, two->Color1};
    } else {
        copy_ = ConvertedCopy(image, ra1g);
    }
}

IndexedRows::IndexedRows(const TRasterBitmap& image, int color_count)
    : copy_(CopyForQuantizer(image, color_count)),
      source_(copy_ ? *copy_ : image),
      palette_(color_count),
      quantizer_(source_, palette_, color_count),
      colors_(source_) {}

uint8_t IndexedRows::IndexOf(TRGB color) const {
    return source_.PixelFormat() == ra8p ? NearestPaletteIndex(palette_, color) : quantizer_.RGBToIndex(color);
}

ByteSpan IndexedRows::Row(int y) {
    if (source_.PixelFormat() == ra8p) return {source_.RowPointer(y), static_cast<size_t>(source_.Width())};
    const std::span<const TRGB> colors = colors_.Row(y);
    row_.resize(colors.size());
    for (size_t x = 0; x < colors.size(); ++x)
        row_[x] = x > 0 && colors[x] == colors[x - 1] ? row_[x - 1] : quantizer_.RGBToIndex(colors[x]);
    return row_;
}

}  // namespace reelpost::image
