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

}  // namespace
}  // namespace reelpost::image::test
