// Copies of whole images, and changes of location and size.
#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

namespace {

/// Where the old pixels start when they are aligned to the start (0), the centre (1) or the end (2).
int AlignedOffset(int old_size, int new_size, int alignment) {
    return static_cast<int>((int64_t{std::max(new_size, 0)} - old_size) * alignment / 2);
}

}  // namespace

TRasterBitmap::TRasterBitmap(const TRasterBitmap& other)
    : TRasterBaseBitmap(), DisplaySettings(other), StorageSettings(other), is_alpha_(other.is_alpha_) {
    Assign(other);
}

TRasterBitmap TRasterBitmap::CopyOf(const TRasterBitmap& source, TRasterLocation location, int alignment) const {
    TRasterBitmap copy = Blank(source.Size(), source.PixelFormat(), location, alignment);
    copy.SetPalette(source.Palette());
    copy.Full = source.Full;
    if (source.HasNoImage()) return copy;
    if (source.content_.file && copy.content_.file && source.RowLength() == copy.RowLength()) {
        source.content_.file->CopyTo(*copy.content_.file);
    } else {
        const int length = std::min(source.RowLength(), copy.RowLength());
        for (int y = 0; y < source.Height(); ++y) std::copy_n(source.RowPointer(y), length, copy.RowToOverwrite(y));
    }
    return copy;
}

void TRasterBitmap::Assign(const TPersistent& source) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) return CopyFromPlatformBitmap(*bitmap);
    const auto* image = dynamic_cast<const TRasterBitmap*>(&source);
    if (image == nullptr || image == this) return;
    needs_realloc_ = true;
    if (Location() == raTBitmap && image->HasNoImage()) return;

    TRasterBitmap copy = CopyOf(*image, LocationFor(image->PixelFormat()), image->RowAlignment());
    std::unique_ptr<TRasterBitmap> alpha;
    if (!is_alpha_ && image->HasAlphaChannel()) {
        alpha = CreateAlpha(0, 0, copy.Location());
        alpha->Assign(*image->AlphaChannel());
    }
    BilevelMethod = image->BilevelMethod;
    Adopt(std::move(copy));
    alpha_ = std::move(alpha);
}

void TRasterBitmap::AssignNoAlpha(const TRasterBitmap& source) {
    if (source.HasNoImage() || &source == this) return;
    Adopt(CopyOf(source, LocationFor(source.PixelFormat()), RowAlignment()));
    Full = false;
    needs_realloc_ = true;
}

void TRasterBitmap::SetLocation(TRasterLocation location) {
    if (location == Location()) return;
    if (location == raTBitmap && PixelFormat() == ra16g) {
        TRasterBitmap narrowed = CopyOf(*this, Location(), RowAlignment());
        narrowed.ChangePixelFormat(ra8g);
        Adopt(CopyOf(narrowed, location, RowAlignment()));
    } else {
        Adopt(CopyOf(*this, location, RowAlignment()));
    }
    needs_realloc_ = true;
}

TBitmap& TRasterBitmap::GetPlatformBitmap() {
    SetLocation(raTBitmap);
    if (!content_.bitmap) Adopt(Blank({}, PixelFormat(), raTBitmap, RowAlignment()));
    return *content_.bitmap;
}

void TRasterBitmap::SetRowAlignment(int bits) {
    if (!IsRowAlignment(bits)) throw EInvalidOperation("Invalid row alignment");
    if (bits == RowAlignment()) return;
    if (Location() == raMemory) Adopt(CopyOf(*this, raMemory, bits));
    needs_realloc_ = true;
}

TRasterBitmap TRasterBitmap::Resized(TSize size, TPoint offset, std::optional<double> fill) const {
    TRasterBitmap resized = Blank(size, PixelFormat());
    if (fill) resized.FillRegion(0, 0, resized.Width() - 1, resized.Height() - 1, *fill);
    CopyRegionTo(resized, 0, 0, offset.X, offset.Y, Width(), Height());
    resized.SetPalette(Palette());
    return resized;
}

void TRasterBitmap::ResizeCanvas(TSize size, TPoint offset, std::optional<CanvasFill> fill) {
    if (size == Size()) return;
    TRasterBitmap resized = Resized(size, offset, fill ? std::optional(fill->value) : std::nullopt);
    if (TRasterBitmap* alpha = AlphaChannel())
        alpha->Adopt(alpha->Resized(size, offset, fill ? std::optional<double>(fill->alpha) : std::nullopt));
    Adopt(std::move(resized));
}

void TRasterBitmap::ResizeCanvas(int width, int height, double value, int alpha, TRasterHAlign horizontal,
                                 TRasterVAlign vertical) {
    const TPoint offset{AlignedOffset(Width(), width, horizontal), AlignedOffset(Height(), height, vertical)};
    ResizeCanvas({width, height}, offset, CanvasFill{value, alpha});
}

}  // namespace reelpost::image
