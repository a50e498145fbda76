#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_conversion.h"

namespace reelpost::image {

/// Lets a filter see both its images as rows of 8-bit samples. Bits are read as one channel of 0 and 255, and their
/// result is written as greys in `ra24RGB`.
class SampleRows {
public:
    SampleRows(const TRasterBitmap& source, TRasterBitmap& target)
        : source_(source),
          target_(target),
          bilevel_(source.PixelFormat() == ra1g),
          levels_(bilevel_ ? std::max(source.Width(), target.Width()) : 0) {}

    int Channels() const { return source_.ChannelCount(); }

    const uint8_t* Read(int y) {
        if (!bilevel_) return source_.RowPointer(y);
        BitsToLevels(source_.RowPointer(y), levels_.data(), source_.Width());
        return levels_.data();
    }

    /// `fill(samples)` provides the whole row.
    template <typename Fill>
    void Write(int y, Fill fill) {
        fill(bilevel_ ? levels_.data() : target_.RowToOverwrite(y));
        if (bilevel_) ConvertPixelRow(levels_.data(), ra8g, target_.RowToOverwrite(y), ra24RGB, target_.Width());
    }

private:
    const TRasterBitmap& source_;
    TRasterBitmap& target_;
    bool bilevel_;
    Bytes levels_;
};

}  // namespace reelpost::image
