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

    /// Collects the addresses of all rows, after which threads may share `Read` and `Write`. Answers false, and
    /// collects nothing, where an image keeps its rows in a temporary file, whose addresses hold one at a time, or
    /// where bits are widened through the one buffer.
    bool ShareRows() {
        if (bilevel_ || source_.Location() == raFile || target_.Location() == raFile) return false;
        for (int y = 0; y < source_.Height(); ++y) source_rows_.push_back(source_.RowPointer(y));
        for (int y = 0; y < target_.Height(); ++y) target_rows_.push_back(target_.RowToOverwrite(y));
        return true;
    }

    const uint8_t* Read(int y) {
        if (!source_rows_.empty()) return source_rows_[y];
        if (!bilevel_) return source_.RowPointer(y);
        BitsToLevels(source_.RowPointer(y), levels_.data(), source_.Width());
        return levels_.data();
    }

    /// `fill(samples)` provides the whole row.
    template <typename Fill>
    void Write(int y, Fill fill) {
        if (!target_rows_.empty()) return fill(target_rows_[y]);
        fill(bilevel_ ? levels_.data() : target_.RowToOverwrite(y));
        if (bilevel_) ConvertPixelRow(levels_.data(), ra8g, target_.RowToOverwrite(y), ra24RGB, target_.Width());
    }

private:
    const TRasterBitmap& source_;
    TRasterBitmap& target_;
    bool bilevel_;
    Bytes levels_;
    std::vector<const uint8_t*> source_rows_;
    std::vector<uint8_t*> target_rows_;
};

}  // namespace reelpost::image
