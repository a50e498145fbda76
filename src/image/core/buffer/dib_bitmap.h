#pragma once

#include "image/core/buffer/raster_base_bitmap.h"

namespace reelpost::image {

/// A small image buffer that a canvas can always draw on. It has no palette of its own.
class TRasterDibbitmap final : public TRasterBaseBitmap {
public:
    /// With 1, 4, 8, 16, 24 or 32 bits. An empty size changes nothing; any other failure leaves the image empty.
    [[nodiscard]] bool AllocateDib(int width, int height, int bit_count);
    void FreeDib() { dib_ = TBitmap(); }

    /// Only `ra1g` and `ra24RGB`.
    [[nodiscard]] bool Allocate(int width, int height, TRasterPixelFormat format) override;
    /// Ignores anything but another of its kind.
    void Assign(const TPersistent& source) override;

    uint8_t* RowPointer(int y) override { return dib_.ScanLine(y); }
    const uint8_t* RowPointer(int y) const override { return dib_.ScanLine(y); }
    int Width() const override { return dib_.Width(); }
    int Height() const override { return dib_.Height(); }
    int BitCount() const override { return dib_.Empty() ? 0 : dib_.BitCount(); }
    int RowLength() const override { return static_cast<int>(dib_.RowLength()); }
    /// `raNone` unless it has 1 or 24 bits.
    TRasterPixelFormat PixelFormat() const override;

    int PaletteCount() const override { return 0; }
    TRGB GetPaletteEntry(int) const override { return kBlack; }
    void SetPaletteEntry(int, TRGB) override {}

    TCanvas& Canvas() { return dib_.Canvas(); }
    const TBitmap& Bitmap() const { return dib_; }

private:
    TBitmap dib_;
};

}  // namespace reelpost::image
