#include "image/codecs/camera_raw/fuji_turn.h"

#include <cstring>

#include "image/codecs/common/read_target.h"

namespace reelpost::image {
namespace {

template <int Channels, typename SampleType>
struct Pixel {
    using Sample = SampleType;
    std::array<Sample, Channels> c{};
    bool IsBlack() const {
        for (Sample v : c)
            if (v) return false;
        return true;
    }
};

template <typename P>
const P* RowOf(const TRasterBitmap& bitmap, int y) {
    return reinterpret_cast<const P*>(bitmap.RowPointer(y));
}

template <typename P>
bool Turn(TRasterBitmap& bitmap, int corner) {
    const int width = bitmap.Width(), height = bitmap.Height();
    const P* top = RowOf<P>(bitmap, 0);
    int first = width, last = 0;
    for (int x = 0; x < width; ++x)
        if (!top[x].IsBlack()) {
            first = x;
            break;
        }
    for (int x = width - 1; x >= 1; --x)
        if (!top[x].IsBlack()) {
            last = x;
            break;
        }
    // A black top row says nothing of where the turned picture lies; the loader's layout does.
    if (first == width) {
        first = corner - kCornerReach;
        last = corner + kCornerReach;
    }
    const int64_t rows = 2 * int64_t{width - first} - 4;
    if (rows <= 1 || last <= 0 || rows * last > int64_t{1} << 31) return false;
    const int grid_rows = static_cast<int>(rows);
    std::vector<P> grid(static_cast<size_t>(grid_rows) * last);
    for (int y = 0; y < height; ++y) {
        const P* row = RowOf<P>(bitmap, y);
        for (int x = 0; x < width; ++x) {
            const int g = y + x - last + 5;
            const int o = (x - y + last - 1) / 2;
            if (g >= 0 && g < grid_rows && o >= 0 && o < last) grid[static_cast<size_t>(g) * last + o] = row[x];
        }
    }
    const auto at = [&](int j, int q) -> const P& { return grid[static_cast<size_t>(j) * last + q]; };
    TRasterBitmap result;
    // The last row, the first column and the places without four neighbours stay black.
    if (!AllocateReadTarget(result, 2 * last, grid_rows, bitmap.PixelFormat())) return false;
    std::memset(result.RowPointer(grid_rows - 1), 0, sizeof(P) * 2 * last);
    for (int j = 1; j < grid_rows; ++j) {
        P* out = reinterpret_cast<P*>(result.RowPointer(j - 1));
        out[0] = {};
        for (int l = 1; l < 2 * last; ++l) {
            const int q = l / 2;
            if ((j + l) % 2 == 0) {
                out[l] = at(j, q);
            } else if (j < grid_rows - 1 && l < 2 * last - 1) {
                const P& left = j % 2 ? at(j, q - 1) : at(j, q);
                const P& right = j % 2 ? at(j, q) : at(j, q + 1);
                for (size_t c = 0; c < out[l].c.size(); ++c)
                    out[l].c[c] = static_cast<typename P::Sample>(
                        (at(j - 1, q).c[c] + at(j + 1, q).c[c] + left.c[c] + right.c[c]) >> 2);
            } else {
                out[l] = {};
            }
        }
    }
    bitmap.Assign(result);
    return true;
}

}  // namespace

bool RotateFujiBitmap(TRasterBitmap& bitmap, int corner) {
    if (bitmap.Width() < 2 || bitmap.Height() < 2) return false;
    return bitmap.PixelFormat() == raRGB48 ? Turn<Pixel<3, uint16_t>>(bitmap, corner)
                                           : Turn<Pixel<3, uint8_t>>(bitmap, corner);
}

}  // namespace reelpost::image
