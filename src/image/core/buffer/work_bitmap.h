#pragma once

#include "image/core/buffer/pixel_memory.h"
#include "image/core/pixels/pixel_format.h"

namespace reelpost::image {

/// Plain rows in memory, bottom row first, for what a filter keeps between its passes.
class TRasterWorkBitmap {
public:
    TRasterWorkBitmap() = default;
    TRasterWorkBitmap(int width, int height, int bits_per_pixel) { Allocate(width, height, bits_per_pixel); }

    /// Keeps the pixels when nothing changes. Throws `EOutOfResources`.
    void Allocate(int width, int height, int bits_per_pixel) {
        if (width == width_ && height == height_ && bits_per_pixel == bits_per_pixel_) return;
        if (width < 1 || height < 1) return FreeBits();
        data_ = PixelMemory(CalcRowLen(width, bits_per_pixel), height);
        width_ = width;
        height_ = height;
        bits_per_pixel_ = bits_per_pixel;
    }

    void FreeBits() { *this = {}; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bits_per_pixel_; }
    int64_t RowLength() const { return CalcRowLen(width_, bits_per_pixel_); }

    /// Row 0 is the top one. The caller keeps `y` inside the bitmap.
    uint8_t* RowPointer(int y) { return data_.Data() + RowLength() * (height_ - 1 - y); }

private:
    int width_ = 0;
    int height_ = 0;
    int bits_per_pixel_ = 0;
    PixelMemory data_;
};

}  // namespace reelpost::image
