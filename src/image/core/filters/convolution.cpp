#include "image/core/filters/convolution.h"

#include "image/core/pixels/numbers.h"

namespace reelpost::image {

void ConvolveGray8Rect(TRasterBitmap& image, const TConvolutionKernel& kernel, const TRect& area) {
    const TRect inside = area.Intersected(image.Bounds());
    if (image.PixelFormat() != ra8g || inside.IsEmpty()) return;
    const int width = image.Width(), divisor = kernel.Divisor == 0 ? 1 : kernel.Divisor;
    const auto copy_row = [&](int y) {
        const uint8_t* row = std::as_const(image).RowPointer(std::clamp(y, 0, image.Height() - 1));
        return Bytes(row, row + width);
    };
    // Copies, so that every pixel sees its neighbours as they were.
    std::array rows{Bytes(), copy_row(inside.Top - 1), copy_row(inside.Top)};
    for (int y = inside.Top; y < inside.Bottom; ++y) {
        rows = {std::move(rows[1]), std::move(rows[2]), copy_row(y + 1)};
        uint8_t* result = image.RowPointer(y);
        for (int x = inside.Left; x < inside.Right; ++x) {
            const int columns[] = {std::max(x - 1, 0), x, std::min(x + 1, width - 1)};
            int sum = 0;
            for (int i = 0; i < 9; ++i) sum += kernel.Weights[i] * rows[i / 3][columns[i % 3]];
            result[x] = ClampByte(std::abs(sum) / divisor);
        }
    }
    image.Full = false;
}

}  // namespace reelpost::image
