#include "image/core/pixels/channels.h"

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/text.h"

namespace reelpost::image {

void CopySwapRB24(uint8_t* target, const uint8_t* source, size_t count) {
    const auto* pixels = reinterpret_cast<const TRGB*>(source);
    std::transform(pixels, pixels + count, reinterpret_cast<TRGB*>(target),
                   [](TRGB color) { return MakeRGB(color.B, color.G, color.R); });
}

void SwapRB24(uint8_t* pixels, size_t count) { CopySwapRB24(pixels, pixels, count); }

void SwapRB48(uint8_t* pixels, size_t count) {
    for (; count > 0; --count, pixels += sizeof(TRGB48)) std::swap_ranges(pixels, pixels + 2, pixels + 4);
}

void ReorderChannels(TRasterBitmap& image, std::string_view order, const ProgressCallback& progress) {
    if (image.PixelFormat() != ra24RGB) return;
    const std::string letters = UpperCase(order);
    size_t from[3];
    for (size_t i = 0; i < 3; ++i) {
        from[i] = i < letters.size() ? std::string_view("BGR").find(letters[i]) : std::string_view::npos;
        if (from[i] == std::string_view::npos) throw EInvalidOperation("Invalid channel order: " + letters);
    }
    for (int y = 0; y < image.Height(); ++y) {
        for (TRGB& pixel : std::span(image.Row<TRGB>(y), image.Width())) {
            const uint8_t old[] = {pixel.B, pixel.G, pixel.R};
            pixel = {old[from[0]], old[from[1]], old[from[2]]};
        }
        if (progress) progress(static_cast<int>(int64_t{y} * 100 / image.Height()));
    }
}

}  // namespace reelpost::image
