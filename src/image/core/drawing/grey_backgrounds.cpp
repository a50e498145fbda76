#include "image/core/drawing/grey_backgrounds.h"

#include <algorithm>
#include <random>

#include "image/core/pixels/pixel_types.h"
#include "platform/base/rounding.h"

namespace reelpost::image {
namespace {

template <typename LevelAt>
void FillGrey(TBitmap& bitmap, int width, int height, LevelAt level_at) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < bitmap.Height() && bitmap.Width() > 0; ++y) {
        TRGB* row = reinterpret_cast<TRGB*>(bitmap.ScanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) row[x] = MakeGray(level_at(x, y));
    }
}

}  // namespace

std::vector<double> BellCurve(int count, int low, int high, double steepness) {
    if (count < 1) return {};
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) {
        const double t = steepness * (2.0 * i / count - 1);
        values[i] = std::exp(-t * t / 2);
    }
    const double peak = std::ranges::max(values);
    for (double& value : values) value = value / peak * (high - low) + low;
    return values;
}

void FillGreyStripes(TBitmap& bitmap, int width, int height) {
    const std::vector<double> levels = BellCurve(4, 130, 255, 0.5);
    FillGrey(bitmap, width, height, [&](int, int y) { return Trunc(levels[y % levels.size()]); });
}

void FillGreyNoiseGradient(TBitmap& bitmap, int width, int height) {
    constexpr unsigned kShortestStreak = 100;
    constexpr unsigned kLightestStreak = 10;
    const std::vector<double> levels = BellCurve(width, 160, 208, 3);
    std::minstd_rand random;
    unsigned lightening = 0, streak = 0;
    FillGrey(bitmap, width, height, [&](int x, int) {
        if (x == 0) streak = 0;
        const int level = Trunc(levels[x]) + lightening;
        if (++streak > random() % width + kShortestStreak) {
            lightening = random() % (kLightestStreak + 1);
            streak = 0;
        }
        return level;
    });
}

}  // namespace reelpost::image
