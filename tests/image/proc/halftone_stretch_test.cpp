#include "image/proc/halftone_stretch.h"

#include <gmock/gmock.h>

#include <cstring>

#include "platform/graphics/bitmap.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

/// One row of grey levels.
TBitmap Row(std::initializer_list<uint8_t> levels) {
    TBitmap bitmap(int(levels.size()), 1, pf24bit);
    int x = 0;
    for (const uint8_t level : levels) std::memset(bitmap.ScanLine(0) + 3 * x++, level, 3);
    return bitmap;
}

std::vector<int> Levels(const TBitmap& bitmap) {
    std::vector<int> levels;
    for (int x = 0; x < bitmap.Width(); ++x) levels.push_back(bitmap.ScanLine(0)[3 * x]);
    return levels;
}

TEST(HalftoneStretch, AveragesWhenShrinkingRepeatsWhenGrowingAndMirrors) {
    const TBitmap source = Row({0, 100, 200, 50});
    TBitmap target = Row({9, 9, 9, 9, 9, 9});
    HalftoneStretch(target, {1, 0, 3, 1}, source, {0, 0, 4, 1});
    EXPECT_THAT(Levels(target), ElementsAre(9, 50, 125, 9, 9, 9));
    HalftoneStretch(target, {0, 0, 6, 1}, source, {1, 0, 3, 1});
    EXPECT_THAT(Levels(target), ElementsAre(100, 100, 100, 200, 200, 200));
    // A right edge left of the left one, and a rectangle that reaches past the target.
    HalftoneStretch(target, {4, 0, 0, 1}, source, {0, 0, 4, 1});
    EXPECT_THAT(Levels(target), ElementsAre(50, 200, 100, 0, 200, 200));
    HalftoneStretch(target, {-2, 0, 4, 1}, Row({1, 2, 3, 4, 5, 6}), {0, 0, 6, 1});
    EXPECT_THAT(Levels(target), ElementsAre(3, 4, 5, 6, 200, 200));
}

}  // namespace
}  // namespace reelpost::image
