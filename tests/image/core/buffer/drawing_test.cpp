#include <random>

#include "images.h"
#include "support/file_size_limit.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

/// A row of four pixels of level 9, after drawing on it.
std::vector<int> Drawn(const TRasterBitmap& source, TRect to, TRect from, const DrawOptions& options = {}) {
    TRasterBitmap screen = Levels({9, 9, 9, 9});
    source.StretchDrawToRasterBitmap(screen, to, from, options);
    return LevelsOf(screen);
}

std::vector<int> Drawn(const TRasterBitmap& source, const DrawOptions& options = {}) {
    return Drawn(source, source.Bounds(), source.Bounds(), options);
}

TEST(Drawing, IsClippedToTargetSourceAndClipRect) {
    const TRasterBitmap source = Levels({1, 2, 3, 4, 5, 6});
    EXPECT_THAT(Drawn(source, {-3, 0, 3, 1}, source.Bounds()), ElementsAre(4, 5, 6, 9));
    EXPECT_THAT(Drawn(source, {0, 0, 4, 1}, {4, 0, 8, 1}), ElementsAre(5, 6, 9, 9));
    EXPECT_THAT(Drawn(source, {0, 0, 4, 1}, {-1, 0, 1, 1}), ElementsAre(9, 9, 1, 1));
    EXPECT_THAT(Drawn(source, {0, 0, 4, 1}, {6, 0, 10, 1}), testing::Each(9));
    EXPECT_THAT(Drawn(source, {.ClipRect = TRect{1, 0, 3, 1}}), ElementsAre(9, 2, 3, 9));

    StretchTables tables;
    EXPECT_THAT(Drawn(source, {0, 0, 3, 1}, source.Bounds(), {.Tables = &tables}), ElementsAre(1, 3, 5, 9));
    EXPECT_THAT(Drawn(source, {0, 0, 3, 1}, {0, 0, 1, 1}, {.Tables = &tables}), ElementsAre(1, 1, 1, 9));
}

TEST(Drawing, SurvivesAnyGeometry) {
    std::minstd_rand random;
    const auto edge = [&] { return int(random() % 40) - 15; };
    TRasterBitmap screen(9, 6, ra24RGB);
    for (int i = 0; i < 6000; ++i) {
        TRasterBitmap source(1 + random() % 12, 1 + random() % 12,
                             i % 3 ? kAllFormats[i % 2 * 4] : kAllFormats[i % 10]);
        if (i % 5 == 0) source.SetAlphaPixel(0, 0, 1);
        const TRect to = TRect{edge(), edge(), edge(), edge()}.Normalized(), from{edge(), edge(), edge(), edge()};
        const auto filter = TResampleFilter(random() % 14);
        ASSERT_NO_THROW(source.DrawRectToRasterBitmap(screen, to, from, 255, filter));
        ASSERT_NO_THROW(source.StretchRegionToWithAlpha(screen, to, from, filter, 200));
    }
    const TRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_THAT(Drawn(Levels({5}), huge, {0, 0, 1, 1}, {.Filter = rfLanczos3}), testing::Each(5));
    TRasterBitmap target = Levels({9, 9, 9, 9});
    Levels({5, 5}).StretchRegionToWithAlpha(target, huge, {0, 0, 2, 1}, rfLanczos3, 200);
    EXPECT_THAT(LevelsOf(target), testing::Each(5));
    EXPECT_THAT(LevelsOf(*target.AlphaChannel()), testing::Each(200));
}

TEST(Drawing, EndsQuietlyWhereATemporaryFileFails) {
    const TRasterBitmap source = Flat(4, 40, kWhite);
    ScopedSetting threshold(MemoryThresholdOverride, 0);
    for (const bool with_alpha : {false, true}) {
        TRasterBitmap target(4, 40, ra24RGB);
        ASSERT_EQ(target.Location(), raFile);
        {
            // Rows 0 to 7 fit in the first 100 bytes of the file.
            test::FileSizeLimit full_disk(100);
            if (with_alpha) {
                EXPECT_NO_THROW(source.StretchRegionToWithAlpha(target, target.Bounds(), source.Bounds(), rfNone, 3));
            } else {
                EXPECT_NO_THROW(
                    source.StretchDrawToRasterBitmap(target, target.Bounds(), source.Bounds(), {.Opacity = 200}));
            }
        }
        for (int y = 0; y < 8; ++y) EXPECT_THAT(LevelsOf(target, y), testing::Each(with_alpha ? 255 : 199)) << y;
    }
}

TEST(Drawing, WeighsByTheLesserOfOpacityAndAlpha) {
    TRasterBitmap source = Levels({255, 255, 255, 255});
    source.GetAlphaChannel();
    EXPECT_THAT(Drawn(source), testing::Each(255));
    source.SetAlphaPixel(0, 0, 0);
    source.SetAlphaPixel(1, 0, 64);
    EXPECT_THAT(Drawn(source), ElementsAre(9, 70, 254, 254));
    EXPECT_THAT(Drawn(source, {.Opacity = 128}), ElementsAre(9, 70, 132, 132));
    EXPECT_THAT(Drawn(source, {.UseAlpha = false, .Opacity = 128, .Operation = boDifference}), testing::Each(127));
}

TEST(Drawing, AppliesDisplayRangeAndAdjustments) {
    TRasterBitmap gray = Levels({50, 150, 200, 250}, ra8g);
    gray.DisplayMin = 100;
    gray.DisplayMax = 200;
    EXPECT_THAT(Drawn(gray), ElementsAre(0, 127, 255, 255));

    TRasterBitmap floats(4, 1, ra32f);
    const float values[] = {0.5f, 1.01f, -0.01f, NAN};
    for (int x = 0; x < 4; ++x) floats.SetPixelFloat(x, 0, values[x]);
    EXPECT_THAT(Drawn(floats), ElementsAre(127, 255, 0, 0));

    for (const TRasterPixelFormat format : {ra24RGB, ra32RGB}) {
        TRasterBitmap color = Levels({0, 100, 128, 200}, format);
        color.ChannelOffsets = {0, 5, 0, 0};
        EXPECT_THAT(Drawn(color), ElementsAre(0, 100, 128, 200));
        color.Contrast = 10;
        EXPECT_THAT(Drawn(color), ElementsAre(0, 82, 138, 255));
    }
    TRasterBitmap deep = Levels({0, 100, 128, 200}, raRGB48);
    deep.Contrast = -25;
    EXPECT_THAT(Drawn(deep), ElementsAre(64, 114, 128, 164));
}

TEST(Drawing, FiltersWhenAsked) {
    EXPECT_THAT(Drawn(Levels({7, 0, 200}), {0, 0, 3, 1}, {1, 0, 3, 1}, {.Filter = rfTriangle}),
                ElementsAre(0, 100, 200, 9));
    const TRasterBitmap stripes = Levels({255, 0, 255, 0, 255, 0}, ra1g);
    EXPECT_THAT(Drawn(stripes, {0, 0, 3, 1}, stripes.Bounds(), {.Filter = rfTriangle}), ElementsAre(127, 85, 85, 9));
}

TEST(Drawing, StretchingWithAlphaMarksTheTargetTransparent) {
    TRasterBitmap source = Levels({1, 2});
    for (const int second_alpha : {255, 30}) {
        source.SetAlphaPixel(1, 0, second_alpha);
        TRasterBitmap target = Levels({9, 9, 9, 9});
        source.StretchRegionToWithAlpha(target, {1, 0, 5, 1}, source.Bounds(), rfNone, 100);
        EXPECT_THAT(LevelsOf(target), ElementsAre(9, 1, 1, 2));
        EXPECT_THAT(LevelsOf(*target.AlphaChannel()), ElementsAre(255, 100, 100, std::min(100, second_alpha)));
        EXPECT_FALSE(target.AlphaChannel()->Full);
    }
}

TRGB Blended(TRGB source, TRGB target, int operation) {
    ApplyBlendOperation(source, target, TRasterBlendOperation(operation));
    return target;
}

TEST(Blend, ChannelOperations) {
    // Red is 200 over 100, green 60 over 150, and blue 255 over 0.
    const TRGB expected[] = {
        MakeRGB(200, 60, 255),  MakeRGB(255, 210, 255), MakeRGB(100, 90, 255),  MakeRGB(0, 2, 0),
        MakeRGB(78, 35, 0),     MakeRGB(236, 190, 255), MakeRGB(64, 20, 0),     MakeRGB(172, 170, 255),
        MakeRGB(200, 150, 255), MakeRGB(100, 60, 0),    MakeRGB(150, 105, 127), MakeRGB(222, 176, 255),
        MakeRGB(210, 210, 255), MakeRGB(144, 140, 255), MakeRGB(156, 96, 0),    MakeRGB(189, 70, 255),
        MakeRGB(133, 117, 0),   MakeRGB(134, 117, 0),   MakeRGB(255, 196, 255), MakeRGB(57, 0, 0),
        MakeRGB(255, 146, 255), MakeRGB(115, 0, 0),     MakeRGB(185, 98, 255),  MakeRGB(156, 73, 128),
        MakeRGB(181, 115, 255), MakeRGB(255, 34, 255),  MakeRGB(135, 72, 0),    MakeRGB(225, 2, 0),
        MakeRGB(44, 0, 0),      MakeRGB(157, 99, 128),  MakeRGB(244, 14, 254),
    };
    for (int operation = boCopy; operation <= boStamp; ++operation)
        EXPECT_EQ(Blended(MakeRGB(200, 60, 255), MakeRGB(100, 150, 0), operation), expected[operation]) << operation;
}

TEST(Blend, PixelOperations) {
    const TRGB source = MakeRGB(255, 0, 0), target = MakeRGB(32, 32, 96);
    const TRGB expected[] = {MakeRGB(255, 32, 96), MakeRGB(32, 0, 96), MakeRGB(32, 32, 0),   MakeRGB(96, 32, 32),
                             MakeRGB(0, 0, 128),   MakeRGB(128, 0, 0), MakeRGB(191, 64, 64), target};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Blended(source, target, boRed + i), expected[i]) << i;
}

}  // namespace
}  // namespace reelpost::image
