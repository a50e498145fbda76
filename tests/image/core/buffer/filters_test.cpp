#include "image/core/filters/alpha_effects.h"
#include "image/core/filters/convolution.h"
#include "image/core/filters/histogram_match.h"
#include "image/core/filters/recolor.h"
#include "image/core/mask/magic_wand.h"
#include "images.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

TEST(Recolor, ClipsItsAreaAndItsProgress) {
    TRasterBitmap image = Flat(3, 1, MakeRGB(200, 100, 0));
    std::vector<int> reports;
    ConvertToGrayRect(image, {1, -5, 9, 9}, [&](int percent) { reports.push_back(percent); });
    EXPECT_THAT(LevelsOf(image), ElementsAre(100, 113, 113));
    EXPECT_THAT(reports, ElementsAre(100));

    TRasterBitmap bits(4, 1, ra1g);
    FillRectColor(bits, {1, 0, 3, 1}, MakeRGB(1, 0, 0));
    EXPECT_THAT(LevelsOf(bits), ElementsAre(0, 255, 255, 0));
}

TEST(Recolor, QuantizingLeavesOnlyThePalettesColors) {
    for (const int count : {3, 16, 1024}) {
        TRasterBitmap image = Waves(60, 40);
        const std::vector<TRGB> palette = QuantizeToPalette(image, count);
        for (int x = 0; x < 60; ++x) EXPECT_THAT(palette, testing::Contains(image.GetPixelRGB(x, x / 2)));
        EXPECT_LT(MeanDifference(RGBBytesOf(image), RGBBytesOf(Waves(60, 40))), count == 3 ? 70 : 30) << count;
    }
}

TEST(MatchHistogram, GivesTheTargetTheReferencesLevelsInItsOwnOrder) {
    for (const TRasterPixelFormat format : {ra24RGB, raRGB48}) {
        TRasterBitmap target = Levels({4, 1, 3, 2}, format);
        MatchHistogram(Painted(4, 1, [](int x, int) { return MakeRGB(9, 50 + 60 * x, 77); }), target);
        EXPECT_THAT(LevelsOf(target), ElementsAre(230, 50, 170, 110));
        EXPECT_EQ(target.GetPixelAsRGB(0, 0), MakeRGB(9, 230, 77));
    }
}

TEST(Convolution, EmbossEqualsImageMagicks) {
    TRasterBitmap image = Converted(Painted(20, 9, [](int x, int y) { return MakeGray(90 + x * y % 13); }), ra8g);
    const std::string expected = test::OutputOf({"convert-im6", "-size", "20x9", "-depth", "8", "rgb:-", "-morphology",
                                                 "Correlate", "3x3:-1,0,1,-1,1,1,-1,0,1", "rgb:-"},
                                                RGBBytesOf(image));
    ConvolveGray8Rect(image, PresetFilterList[3].Kernel, image.Bounds());
    EXPECT_EQ(MeanDifference(RGBBytesOf(image), expected), 0);
}

TEST(SoftShadow, OfAnAreaEqualsThatOfTheWholeImage) {
    const ShadowShape shadow{.Radius = 1, .OffsetX = 4, .OffsetY = -2, .Intensity = 0, .ShadowColor = MakeGray(40)};
    TRasterBitmap whole = Flat(60, 60, kWhite);
    whole.GetAlphaChannel()->FillWithValue(0);
    whole.GetAlphaChannel()->FillRegion(20, 20, 39, 39, 255);
    TRasterBitmap part(whole);
    AddSoftShadow(whole, shadow, /*grow_canvas=*/false);
    EXPECT_EQ(AddSoftShadowRect(part, shadow, {20, 20, 40, 40}), 13);
    EXPECT_EQ(part.GetPixelRGB(40, 30), MakeGray(40));
    EXPECT_NEAR(part.GetAlphaPixel(40, 30), 255 / 3, 1);
    EXPECT_TRUE(RGBBytesOf(part) == RGBBytesOf(whole));
    EXPECT_TRUE(RGBBytesOf(*part.AlphaChannel()) == RGBBytesOf(*whole.AlphaChannel()));
}

TEST(SoftShadow, GrowsTheCanvasAndWeakensPureShadowByItsIntensity) {
    std::vector<int> shadow_alphas;
    for (const int intensity : {100, 0}) {
        TRasterBitmap image = Flat(10, 10, kWhite);
        image.GetAlphaChannel();
        AddSoftShadow(image, {.Radius = 1, .OffsetX = 2, .OffsetY = 2, .Intensity = intensity, .ShadowColor = kBlack},
                      /*grow_canvas=*/true);
        ASSERT_EQ(SizeText(image.Size()), "19x19");
        EXPECT_EQ(image.GetPixelRGB(9, 9), kWhite);
        EXPECT_EQ(image.GetAlphaPixel(9, 9), 255);
        EXPECT_EQ(image.GetAlphaPixel(1, 1), 0);
        EXPECT_EQ(image.GetPixelRGB(15, 10), kBlack);
        shadow_alphas.push_back(image.GetAlphaPixel(15, 10));
    }
    EXPECT_GT(shadow_alphas[0], 150);
    EXPECT_EQ(shadow_alphas[1], shadow_alphas[0] / 3);
}

TEST(RoundCorners, ClearsTheAlphaBetweenEachCornerAndItsCurve) {
    TRasterBitmap image = Flat(20, 10, kWhite);
    RoundCornersAlpha(image, 0, 3);
    EXPECT_FALSE(image.HasAlphaChannel());
    RoundCornersAlpha(image, 4, 3);
    const auto transparent = [&](std::vector<TPoint> points) {
        std::string marks;
        for (const TPoint at : points) marks += image.GetAlphaPixel(at.X, at.Y) == 0 ? 'T' : '.';
        return marks;
    };
    // Corners, ends of the curves (which leave out their first control point), and the pixels just beyond them.
    EXPECT_EQ(transparent({{0, 0}, {19, 0}, {0, 9}, {19, 9}}), "TTTT");
    EXPECT_EQ(transparent({{0, 2}, {19, 2}, {4, 0}, {15, 0}, {0, 3}, {19, 3}, {5, 0}, {14, 0}}), "TTTT....");
    EXPECT_EQ(transparent({{19, 8}, {0, 8}, {16, 9}, {3, 9}, {19, 7}, {0, 7}, {15, 9}, {4, 9}}), "TTTT....");
    EXPECT_EQ(transparent({{10, 0}, {0, 5}, {10, 9}, {10, 5}}), "....");
    EXPECT_FALSE(image.AlphaChannel()->Full);
}

TEST(MagicWand, FollowsSidesButNotCorners) {
    const std::vector<std::string> picture{"......", ".#.#..", ".#.#..", ".###..", "....#."};
    const auto image = Painted(6, 5, [&](int x, int y) { return MakeGray(picture[y][x] == '#' ? 100 + y : 0); });
    const auto text_of = [](const TRasterMask& mask) {
        std::string text;
        for (int i = 0; i < 30; ++i) text += mask.IsPointInside(i % 6, i / 6) ? '#' : '.';
        return text;
    };
    const std::string connected = picture[0] + picture[1] + picture[2] + picture[3];
    TRasterMask wand(6, 5, 1), wide = wand, range = wand, outlined = wand;

    MagicWandToMask(image, {1, 1}, 1, wand, 3, false);
    EXPECT_EQ(text_of(wand), connected + "......");
    outlined.FillPolygon(1, MagicWandPolygon(image, {1, 1}, 3, false));
    EXPECT_EQ(text_of(outlined), text_of(wand));
    ColorRangeToMask(image, {1, 1}, 1, range, 3);
    EXPECT_EQ(text_of(range), connected + picture[4]);
    MagicWandToMask(image, {1, 1}, 1, wide, 0, true);
    EXPECT_EQ(text_of(wide), "###...###...###...............");
    EXPECT_TRUE(MagicWandPolygon(image, {6, 0}, 3, false).empty());
}

}  // namespace
}  // namespace reelpost::image
