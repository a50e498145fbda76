#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// Draws chosen pixels of one row of an image, in any format, onto 24-bit pixels: through the image's display range
/// or adjustments, then the blend operation, then opacity and alpha.
class RowRenderer {
public:
    /// `columns` are the source columns to show, from left to right. `alpha` may be null.
    RowRenderer(const TRasterBitmap& source, const TRasterBitmap* alpha, std::span<const int> columns, uint8_t opacity,
                TRasterBlendOperation operation);

    /// `target` has a pixel for each of the columns.
    void RenderRow(int source_y, TRGB* target);

private:
    void FetchColors(int source_y);
    template <typename Pixel>
    TRGB ColorOf(Pixel pixel) const;
    uint8_t AdjustWord(int level, int offset) const;

    const TRasterBitmap& source_;
    const TRasterBitmap* alpha_;
    std::span<const int> columns_;
    uint8_t opacity_;
    TRasterPixelFormat format_;
    TRasterBlendOperation operation_;
    bool adjusts_;
    double contrast_factor_;
    /// The colours of an 8-bit image's values; for 24 and 32 bits, what adjusting makes of each channel's.
    std::array<TRGB, 256> table_{};

    int fetched_y_ = -1;
    std::vector<TRGB> colors_;
    std::vector<TRGB> blended_;
};

}  // namespace reelpost::image
