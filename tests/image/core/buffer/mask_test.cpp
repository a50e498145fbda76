#include "image/core/mask/raster_mask.h"
#include "images.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

std::string Picture(const TRasterMask& mask) {
    std::string picture;
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) picture += mask.IsPointInside(x, y) ? '#' : '.';
        picture += ' ';
    }
    return picture;
}

std::array<int, 4> Box(const TRasterMask& mask) { return {mask.X1, mask.Y1, mask.X2, mask.Y2}; }

class MaskOfDepth : public testing::TestWithParam<int> {
protected:
    void Fill(std::vector<TPoint> points) { mask.FillPolygons(GetParam() == 1 ? 1 : 255, points); }

    TRasterMask mask{6, 4, GetParam()};
};

TEST_P(MaskOfDepth, PolygonsLeaveOutTheirRightAndBottomEdges) {
    Fill({{1, 0}, {3, 0}, {3, 2}, {1, 2}, {kPolygonSeparator, 0}, {5, 0}, {5, 4}, {3, 4}});
    EXPECT_EQ(Picture(mask), ".##... .##... ....#. ....#. ");
    EXPECT_THAT(Box(mask), ElementsAre(1, 0, 4, 3));

    Fill({{2, 2}});
    EXPECT_TRUE(mask.IsEmpty());
    mask.RecalcBoundingBox();
    EXPECT_THAT(Box(mask), ElementsAre(1, 0, 4, 3));
}

TEST_P(MaskOfDepth, PolygonsMayReachFarOutside) {
    Fill({{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN + 9, INT32_MAX}});
    EXPECT_TRUE(mask.Full);
    EXPECT_THAT(Box(mask), ElementsAre(0, 0, 5, 3));
}

TEST_P(MaskOfDepth, CrossingEdgesFollowTheEvenOddRule) {
    mask.Resize(100, 100);
    Fill({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    EXPECT_FALSE(mask.IsPointInside(50, 50));
    for (const TPoint tip : {TPoint{50, 15}, {15, 38}, {85, 38}, {30, 75}, {70, 75}})
        EXPECT_TRUE(mask.IsPointInside(tip.X, tip.Y)) << tip.X;
}

TEST_P(MaskOfDepth, MovesAreShortenedOrCut) {
    Fill({{1, 0}, {4, 0}, {4, 2}, {1, 2}});
    int dx = 9, dy = -1;
    mask.Translate(dx, dy, false);
    EXPECT_EQ((TPoint{dx, dy}), (TPoint{2, 0}));
    dx = 1, dy = 3;
    mask.Translate(dx, dy, true);
    EXPECT_EQ(Picture(mask), "...... ...... ...... ....## ");
    EXPECT_THAT(Box(mask), ElementsAre(4, 3, 5, 3));
    dx = INT32_MIN;
    mask.Translate(dx, dy, true);
    EXPECT_TRUE(mask.IsEmpty());
}

TEST_P(MaskOfDepth, GrowingAddsClearPixels) {
    mask.Fill(255);
    mask.Resize(3, 1);
    EXPECT_TRUE(mask.Full);
    mask.Resize(5, 2);
    EXPECT_EQ(Picture(mask), "###.. ..... ");
    EXPECT_FALSE(mask.Full);
}

INSTANTIATE_TEST_SUITE_P(, MaskOfDepth, testing::Values(1, 8));

TEST(MaskedCopy, BlendsLevelsButChoosesIndexes) {
    TRasterMask mask(5, 1, 8);
    mask.SetPixel(1, 0, 127);
    mask.SetPixel(2, 0, 128);
    mask.SetPixel(4, 0, 255);
    const auto copied = [&](TRasterPixelFormat format) {
        TRasterBitmap target = Converted(Levels({100, 100, 100, 100, 0}, ra8g), format);
        mask.CopyMaskedPixels(target, Converted(Levels({200, 200, 200, 255}, ra8g), format), false, true, true);
        EXPECT_THAT(LevelsOf(*target.AlphaChannel()), ElementsAre(255, 127, 128, 0, 255));
        return LevelsOf(target);
    };
    EXPECT_THAT(copied(ra8g), ElementsAre(100, 149, 150, 100, 254));
    EXPECT_THAT(copied(ra24RGB), ElementsAre(100, 149, 150, 100, 254));
    EXPECT_THAT(copied(ra8p), ElementsAre(100, 100, 200, 100, 255));
}

TEST(MaskedCopy, StaysInsideImagesSmallerThanTheMask) {
    TRasterMask mask(40, 40, 1);
    mask.SetPixel(1, 0, 1);
    mask.SetPixel(39, 39, 1);
    TRasterBitmap target = Levels({1, 1, 1}, raRGB48);
    mask.CopyMaskedPixels(target, Levels({9, 9, 9}, raRGB48), false, false, true);
    EXPECT_THAT(LevelsOf(target), ElementsAre(1, 9, 1));
}

}  // namespace
}  // namespace reelpost::image
