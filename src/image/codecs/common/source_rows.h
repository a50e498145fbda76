#pragma once

#include <optional>

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/quantize/quantizer.h"

// These give a writer the rows that it needs from an image of any format. The image outlives them and is not changed.
// A row holds until the next is asked for.

namespace reelpost::image {

class ColorRows {
public:
    explicit ColorRows(const TRasterBitmap& image) : image_(image) {}

    std::span<const TRGB> Row(int y);
    const uint8_t* RowBytes(int y) { return reinterpret_cast<const uint8_t*>(Row(y).data()); }

private:
    const TRasterBitmap& image_;
    std::vector<TRGB> row_;
};

/// Two colours are kept, the darker as 0; any other image is reduced to black and white.
class BilevelImage {
public:
    explicit BilevelImage(const TRasterBitmap& image);

    /// In `ra1g`.
    const TRasterBitmap& Bits() const { return copy_ ? *copy_ : image_; }
    std::span<const TRGB> Palette() const { return palette_; }

private:
    const TRasterBitmap& image_;
    std::optional<TRasterBitmap> copy_;
    std::array<TRGB, 2> palette_{kBlack, kWhite};
};

/// One byte a pixel, each below `color_count`. An `ra8p` image keeps its palette and its indexes if they fit.
class IndexedRows {
public:
    IndexedRows(const TRasterBitmap& image, int color_count);
    IndexedRows(const IndexedRows&) = delete;

    std::span<const TRGB> Palette() const { return palette_; }
    bool IsAllGray() const { return source_.IsAllGray(); }
    uint8_t IndexOf(TRGB color) const;
    ByteSpan Row(int y);

private:
    std::optional<TRasterBitmap> copy_;
    const TRasterBitmap& source_;
    std::vector<TRGB> palette_;
    TRasterQuantizer quantizer_;
    ColorRows colors_;
    Bytes row_;
};

}  // namespace reelpost::image
