#include "image/core/resample/resample.h"
#include "image/core/resample/methods.h"
#include "images.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

TRasterBitmap Resampled(TRasterBitmap source, TSize size, TResampleFilter filter,
                        const ProgressCallback& progress = {}) {
    TRasterBitmap target(size.Width, size.Height, source.PixelFormat());
    ResampleBitmap(source, target, filter, progress);
    return target;
}

class EveryFilter : public testing::TestWithParam<int> {
protected:
    const TResampleFilter filter = static_cast<TResampleFilter>(GetParam());
};

TEST_P(EveryFilter, KeepsAFlatImageFlatInEveryFormat) {
    const std::pair<TSize, TSize> sizes[] = {{{1, 1}, {3, 4}},    {{7, 5}, {1, 1}},  {{2000, 3}, {2, 7}},
                                             {{3, 2000}, {7, 2}}, {{9, 9}, {31, 9}}, {{10, 10}, {7, 3}}};
    for (const TRasterPixelFormat format : kAllFormats) {
        for (const auto& [from, to] : sizes) {
            const bool projects = IsProjection(filter) && format == ra24RGB;
            TRasterBitmap source = Converted(Flat(from.Width, from.Height, MakeRGB(201, 173, 255)), format);
            source.GetAlphaChannel()->FillWithValue(99);
            const TRGB color = projects ? kWhite : source.GetPixelAsRGB(0, 0);
            const TRasterBitmap result = Resampled(std::move(source), to, filter);
            SCOPED_TRACE(SizeText(from) + " in format " + std::to_string(format));
            EXPECT_EQ(RGBBytesOf(result), RGBBytesOf(Flat(to.Width, to.Height, color)));
            EXPECT_EQ(RGBBytesOf(*result.AlphaChannel()), RGBBytesOf(Flat(to.Width, to.Height, MakeGray(99))));
        }
    }
}

TEST_P(EveryFilter, WorksInTemporaryFilesAndReportsProgress) {
    const TRasterBitmap in_memory = Resampled(Waves(40, 30), {17, 45}, filter);
    ScopedSetting threshold(MemoryThresholdOverride, 0);
    std::vector<int> percents;
    const TRasterBitmap in_file = Resampled(Waves(40, 30), {17, 45}, filter, [&](int p) { percents.push_back(p); });
    EXPECT_TRUE(BitmapsEqual(in_file, in_memory));
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::ranges::is_sorted(percents));
    EXPECT_THAT(percents.back(), testing::AllOf(testing::Ge(95), testing::Le(100)));
}

INSTANTIATE_TEST_SUITE_P(, EveryFilter, testing::Range<int>(rfNone, rfProjectWB + 1));

TEST(Resample, ComesCloseToImageMagick) {
    // Our filters lay the corner pixels on each other, or sample a pixel's far edge; the picture is smooth enough for
    // such shifts to cost a few levels only.
    const struct {
        TResampleFilter filter;
        const char* name;
        double tolerance;
    } cases[] = {{rfTriangle, "Triangle", 1.5}, {rfHermite, "Hermite", 1.5},   {rfBell, "Quadratic", 1.5},
                 {rfBSpline, "Spline", 1.5},    {rfLanczos3, "Lanczos", 1.5},  {rfMitchell, "Mitchell", 1.5},
                 {rfNearest, "Box", 2.5},       {rfFastLinear, "Triangle", 3}, {rfBilinear, "Triangle", 5},
                 {rfBicubic, "Catrom", 5}};
    const std::string source = RGBBytesOf(Waves(120, 90));
    for (const auto& test : cases) {
        for (const TSize size : {TSize{70, 50}, TSize{200, 160}}) {
            const std::string theirs = test::OutputOf({"convert-im6", "-size", "120x90", "-depth", "8", "rgb:-",
                                                       "-filter", test.name, "-resize", SizeText(size) + "!", "rgb:-"},
                                                      source);
            EXPECT_LT(MeanDifference(RGBBytesOf(Resampled(Waves(120, 90), size, test.filter)), theirs), test.tolerance)
                << +test.filter << " to " << SizeText(size);
        }
    }
}

TEST(Resample, GivesTheseExactLevels) {
    const auto levels = [](std::vector<int> row, int width, TResampleFilter filter) {
        return LevelsOf(Resampled(Levels(row), {width, 1}, filter));
    };
    EXPECT_THAT(levels({10, 21}, 3, rfTriangle), ElementsAre(10, 15, 21));
    EXPECT_THAT(levels({0, 100, 200}, 2, rfTriangle), ElementsAre(50, 175));
    // Halfway between pixels the weights are 6, -35, 156, 156, -35, 6.
    EXPECT_THAT(levels({0, 0, 0, 200, 200, 200}, 11, rfLanczos3),
                ElementsAre(0, 4, 0, 0, 0, 100, 200, 222, 200, 195, 200));
    EXPECT_THAT(levels({0, 100}, 4, rfFastLinear), ElementsAre(0, 50, 100, 100));
    EXPECT_THAT(levels({0, 30, 90, 200}, 2, rfFastLinear), ElementsAre(40, 90));
    EXPECT_THAT(levels({0, 100}, 4, rfBilinear), ElementsAre(50, 100, 100, 100));
    EXPECT_THAT(levels({0, 30, 90}, 2, rfBilinear), ElementsAre(10, 70));
    EXPECT_THAT(levels({0, 0, 80, 80}, 8, rfBicubic), ElementsAre(0, 0, 40, 80, 90, 80, 80, 80));
    EXPECT_THAT(levels({1, 2, 3}, 5, rfNone), ElementsAre(1, 1, 2, 2, 3));
}

TEST(Resample, GivesTheSameBitsOnAnyNumberOfThreads) {
    // Noise makes every row differ, so that a row filtered from the wrong source row would show.
    const auto noise = [] {
        TRasterBitmap image(1501, 997, ra24RGB);
        uint32_t state = 1;
        for (int y = 0; y < image.Height(); ++y) {
            uint8_t* row = image.RowPointer(y);
            for (int x = 0; x < 3 * image.Width(); ++x) row[x] = (state = state * 1664525 + 1013904223) >> 24;
        }
        return image;
    };
    for (const TRasterPixelFormat format : {ra24RGB, ra8g}) {
        const TRasterBitmap source = Converted(noise(), format);
        for (const TSize size : {TSize{373, 251}, TSize{2000, 1300}}) {
            const auto resampled = [&](unsigned threads) {
                TRasterBitmap target(size.Width, size.Height, format);
                ResampleWithKernel(source, target, rfLanczos3, {}, threads);
                return target;
            };
            const TRasterBitmap alone = resampled(1);
            for (const unsigned threads : {2u, 7u, DefaultThreadCount() + 3}) {
                EXPECT_TRUE(BitmapsEqual(resampled(threads), alone)) << threads << " threads to " << SizeText(size);
            }
        }
    }
}

TEST(Resample, ProjectionsKeepASingleMarkAnywhere) {
    for (const TRasterPixelFormat format : {ra1g, ra24RGB}) {
        for (const TPoint mark : {TPoint{1, 1}, {41, 17}, {99, 99}}) {
            const auto color_at = [&](int x, int y) { return TPoint{x, y} == mark ? kBlack : kWhite; };
            const TRasterBitmap result = Resampled(Converted(Painted(100, 100, color_at), format), {3, 3}, rfProjectBW);
            EXPECT_EQ(result.PixelFormat(), ra1g);
            EXPECT_EQ(std::ranges::count(RGBBytesOf(result), 0), 3) << mark.X;
        }
    }
}

TEST(Resample, InvisibleColoursDoNotBleed) {
    TRasterBitmap source = Levels({0, 255});
    source.SetAlphaPixel(1, 0, 0);
    const TRasterBitmap result = Resampled(std::move(source), {3, 1}, rfTriangle);
    EXPECT_THAT(LevelsOf(result), ElementsAre(0, 64, 128));
    EXPECT_THAT(LevelsOf(*result.AlphaChannel()), ElementsAre(255, 127, 0));
}

}  // namespace
}  // namespace reelpost::image
