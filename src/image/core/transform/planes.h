#pragma once

#include <functional>

#include "image/core/buffer/raster_bitmap.h"

// What the geometric operations share. A plane is an image's pixels or its alpha channel.

namespace reelpost::image {

/// A zeroed image with the format, palette and storage settings of `model`.
TRasterBitmap BlankLike(const TRasterBitmap& model, TSize size);

/// Replaces the pixels and the alpha channel by what `make` builds from each. A failure changes neither.
void ReplacePlanes(TRasterBitmap& image,
                   const std::function<TRasterBitmap(const TRasterBitmap& plane, bool is_alpha)>& make);

/// Pixels in memory, for algorithms that jump between rows, which a temporary file would read anew each time.
template <typename Pixel>
class PixelGrid {
public:
    PixelGrid(int width, int height, Pixel fill)
        : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

    /// With a `Pixel` of one byte it holds the bytes of any format.
    explicit PixelGrid(const TRasterBitmap& plane)
        : PixelGrid(PixelBytes(plane.Width(), plane.BitCount()) / sizeof(Pixel), plane.Height(), {}) {
        for (int y = 0; y < height_; ++y) std::copy_n(plane.Row<Pixel>(y), width_, Row(y));
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Pixel* Row(int y) { return pixels_.data() + size_t(y) * width_; }
    const Pixel* Row(int y) const { return pixels_.data() + size_t(y) * width_; }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

/// The pixel whose every channel is `compute(channel)`, where `channel(pixel)` reads that channel of any pixel.
template <typename Pixel, typename Compute>
Pixel PerChannel(Compute compute) {
    if constexpr (std::is_same_v<Pixel, TRGB>) {
        return {compute([](TRGB c) { return c.B; }), compute([](TRGB c) { return c.G; }),
                compute([](TRGB c) { return c.R; })};
    } else {
        return compute([](uint8_t level) { return level; });
    }
}

}  // namespace reelpost::image
