#include <gmock/gmock.h>

#include "raw_files.h"

namespace reelpost::image::test {
namespace {

using namespace std::string_literals;

/// The middle of quadrant q, in output pixels.
std::array<int, 3> PatchPixel(const RawRead& read, int q) {
    const int w = read.bitmap.Width(), h = read.bitmap.Height();
    return read.Pixel((q & 1) ? 3 * w / 4 : w / 4, (q & 2) ? 3 * h / 4 : h / 4);
}

/// Whether a pixel's channels stand in the ratios of `expected`, within the rounding of 8 bits.
void ExpectRatios(const std::array<int, 3>& pixel, const std::array<double, 3>& expected) {
    const int strongest = std::max_element(expected.begin(), expected.end()) - expected.begin();
    const double factor = pixel[strongest] / expected[strongest];
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pixel[c], expected[c] * factor, 1.01 + expected[c] * factor / pixel[strongest]);
}

TEST(CameraRawLoaders, KodakSamplesGoThroughTheFilesToneCurve) {
    const std::string file = KodakFile();
    EXPECT_EQ(Exiftool(file, {"IFD0:Make", "IFD0:Model", "SubIFD:ImageWidth", "SubIFD:ImageHeight"}),
              "KODAK\nDCS760C\n48\n32\n");
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.params.RAWCamera, "KODAK DCS760C ");
    EXPECT_EQ(read.bitmap.Size(), (TSize{46, 30}));
    constexpr double kMultipliers[] = {1.06f, 1, 1.72f};
    for (int q = 0; q < 4; ++q) {
        std::array<double, 3> expected;
        for (int c = 0; c < 3; ++c) expected[c] = std::trunc((KodakCurve(kKodakPatches[q][c]) << 2) * kMultipliers[c]);
        ExpectRatios(PatchPixel(read, q), expected);
    }
}

TEST(CameraRawLoaders, RolleiUnpacksBothPartsOfEachGroup) {
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(RolleiFile()));
    EXPECT_EQ(read.params.RAWCamera, "Rollei d530flex ");
    EXPECT_EQ(read.bitmap.Size(), (TSize{1298, 1028}));
    // The bottom patches lie in the part that the groups' top bits carry.
    for (int q = 0; q < 4; ++q) {
        const std::array<double, 3> expected{std::trunc((kRolleiPatches[q][0] << 4) * double{1.8f}),
                                             kRolleiPatches[q][1] * 16.0,
                                             std::trunc((kRolleiPatches[q][2] << 4) * double{1.3f})};
        ExpectRatios(PatchPixel(read, q), expected);
    }
}

TEST(CameraRawLoaders, LosslessJpegSamplesComeBackWithKodaksBlack) {
    constexpr Patches kPatches{{{1800, 700, 500, 0}, {400, 1900, 600, 0}, {300, 800, 1700, 0}, {1200, 1200, 1200, 0}}};
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(KodakLosslessFile(LosslessJpeg(48, 32, Mosaic(48, 32, kGRBG, kPatches)))));
    // Kodak takes the smallest sample as its black.
    const int black = 300 * 4;
    constexpr double kMultipliers[] = {1.06f, 1, 1.72f};
    for (int q = 0; q < 4; ++q) {
        std::array<double, 3> expected;
        for (int c = 0; c < 3; ++c) expected[c] = std::trunc(((kPatches[q][c] << 2) - black) * kMultipliers[c]);
        ExpectRatios(PatchPixel(read, q), expected);
    }
}

TEST(CameraRawLoaders, BadOrShortLosslessJpegAborts) {
    const std::string good = LosslessJpeg(48, 32, Mosaic(48, 32, kGRBG, kKodakPatches));
    std::string no_start = good, small_marker = good, no_frame = good;
    no_start[1] = '\xD9';
    small_marker[2] = '\x10';
    no_frame[3] = '\xC0';
    for (const std::string& jpeg : {no_start, small_marker, no_frame, good.substr(0, good.size() / 2)}) {
        RawRead read;
        EXPECT_FALSE(read.Read(KodakLosslessFile(jpeg)));
    }
}

constexpr Patches kFujiPatches{
    {{3000, 1200, 900, 0}, {1000, 3400, 1300, 0}, {800, 1500, 3200, 0}, {2400, 2400, 2400, 0}}};

TEST(CameraRawLoaders, FujiDiagonalsAreTurnedBack) {
    RawRead lit, dark;
    lit.params.RAWBrightness = dark.params.RAWBrightness = 0.3;
    ASSERT_TRUE(lit.Read(FujiFile(kFujiPatches)));
    EXPECT_EQ(lit.params.RAWCamera, "FUJIFILM FinePix S5000 ");
    // Twice the diagonal samples across, and about the rows of the file.
    EXPECT_EQ(lit.bitmap.Size(), (TSize{2850, 2153}));
    for (int q = 0; q < 4; ++q) {
        std::array<double, 3> expected;
        constexpr double kMultipliers[] = {1.639f, 1, 1.438f};
        for (int c = 0; c < 3; ++c) expected[c] = std::trunc((kFujiPatches[q][c] << 2) * kMultipliers[c]);
        ExpectRatios(PatchPixel(lit, q), expected);
    }
    // A black top row gives no geometry; the layout's corner gives the same.
    ASSERT_TRUE(dark.Read(FujiFile(kFujiPatches, /*black_top=*/true)));
    EXPECT_EQ(dark.bitmap.Size(), lit.bitmap.Size());
}

}  // namespace
}  // namespace reelpost::image::test
