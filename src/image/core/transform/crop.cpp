#include "image/core/transform/crop.h"

#include "image/core/transform/planes.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

void CropBitmap(TRasterBitmap& image, int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1) return;
    const TSize size{Trunc(double(x2) - x1 + 1), Trunc(double(y2) - y1 + 1)};
    ReplacePlanes(image, [&](const TRasterBitmap& plane, bool) {
        TRasterBitmap part = BlankLike(plane, size);
        plane.CopyRegionTo(part, x1, y1, 0, 0, size.Width, size.Height);
        return part;
    });
}

TRect OpaqueAlphaBounds(const TRasterBitmap& image) {
    const int width = image.Width(), height = image.Height();
    const TRasterBitmap* alpha = image.AlphaChannel();
    if (!alpha) return {0, 0, width - 1, height - 1};
    TRect box{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = alpha->RowPointer(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x), y};
        }
    }
    return box;
}

}  // namespace reelpost::image
