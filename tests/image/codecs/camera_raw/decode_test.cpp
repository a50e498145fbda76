#include <gmock/gmock.h>

#include <cmath>

#include "raw_files.h"

namespace reelpost::image::test {
namespace {

using namespace std::string_literals;

constexpr uint32_t kRGGB = 0x94949494;

// Camera colours in four quadrants: red, green, blue and a neutral grey.
constexpr Patches kPatches{
    {{20000, 6000, 4000, 0}, {5000, 24000, 7000, 0}, {3000, 8000, 21000, 0}, {14000, 14000, 14000, 0}}};

/// The balanced camera value of each colour of a patch.
std::array<double, 3> Balanced(const std::array<int, 4>& patch, std::array<float, 3> multipliers) {
    std::array<double, 3> balanced;
    for (int c = 0; c < 3; ++c) balanced[c] = std::trunc(patch[c] * double{multipliers[c]});
    return balanced;
}

/// The middle of quadrant q in output pixels.
std::pair<int, int> Middle(const RawRead& read, int q) {
    const int w = read.bitmap.Width(), h = read.bitmap.Height();
    return {(q & 1) ? 3 * w / 4 : w / 4, (q & 2) ? 3 * h / 4 : h / 4};
}

/// Every channel of every patch keeps its share of the camera's colours: the output is the balanced value times one
/// factor per pixel, which is the same for all patches when the gamma is 1.
/// The factor is taken from each patch's strongest channel, or from the first patch's for all; its own truncation
/// is part of the tolerance.
void ExpectPatches(const RawRead& read, const Patches& patches, std::array<float, 3> multipliers, bool linear) {
    double common = 0, common_reference = 0;
    for (int q = 0; q < 4; ++q) {
        const auto [x, y] = Middle(read, q);
        const std::array<int, 3> pixel = read.Pixel(x, y);
        const std::array<double, 3> balanced = Balanced(patches[q], multipliers);
        const int strongest = std::max_element(balanced.begin(), balanced.end()) - balanced.begin();
        double factor = pixel[strongest] / balanced[strongest], reference = pixel[strongest];
        if (linear && common) factor = common, reference = common_reference;
        if (q == 0) common = factor, common_reference = reference;
        for (int c = 0; c < 3; ++c) {
            const double expected = balanced[c] * factor;
            EXPECT_LT(pixel[c], read.bitmap.PixelFormat() == raRGB48 ? 65535 : 255) << "saturated";
            EXPECT_NEAR(pixel[c], expected, 1.01 + expected / reference) << "quadrant " << q << " channel " << c;
        }
    }
}

TEST(CameraRawDecode, LeafMosaicGivesItsPatchesAt24And48Bits) {
    const std::string file = LeafFile(64, 48, kPatches);
    constexpr std::array kLeaf{1.1629f, 1.0f, 1.3556f};
    for (bool deep : {false, true}) {
        for (double gamma : {0.6, 1.0}) {
            RawRead read;
            read.params.NativePixelFormat = deep;
            read.params.RAWGamma = gamma;
            read.params.RAWBrightness = 0.35;
            ASSERT_TRUE(read.Read(file));
            EXPECT_EQ(read.bitmap.PixelFormat(), deep ? raRGB48 : ra24RGB);
            EXPECT_EQ(read.bitmap.Size(), (TSize{62, 46}));
            EXPECT_EQ(read.params.BitsPerSample, deep ? 16 : 8);
            ExpectPatches(read, kPatches, kLeaf, gamma == 1.0);
        }
    }
}

TEST(CameraRawDecode, LeafParametersAgreeWithExiftool) {
    const std::string file = LeafFile(64, 48, kPatches);
    RawRead read;
    read.bitmap.Reallocate(5, 5, ra24RGB);
    ASSERT_TRUE(read.Read(file, /*params_only=*/true));
    EXPECT_EQ(read.bitmap.Size(), (TSize{5, 5}));
    EXPECT_EQ(Exiftool(file, {"Make", "Model", "ImageWidth", "ImageHeight"}), "Leaf\nValeo 6\n64\n48\n");
    EXPECT_EQ(read.params.RAWCamera, "Leaf Valeo 6 ");
    EXPECT_EQ(std::pair(read.params.Width, read.params.Height), std::pair(62, 46));
}

TEST(CameraRawDecode, HalfSizeKeepsEveryColourOfEachBlock) {
    RawRead read;
    read.params.RAWHalfSize = true;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(LeafFile(64, 48, kPatches)));
    // Without interpolation there is no border to drop.
    EXPECT_EQ(read.bitmap.Size(), (TSize{32, 24}));
    ExpectPatches(read, kPatches, {1.1629f, 1.0f, 1.3556f}, false);
}

TEST(CameraRawDecode, AutomaticBalanceMakesTheGreyPatchGrey) {
    // Only the grey patch, so that the image's own averages are those of a neutral grey.
    Patches grey;
    grey.fill({9000, 15000, 6000, 0});
    RawRead read;
    read.params.RAWAutoWhiteBalance = true;
    ASSERT_TRUE(read.Read(LeafFile(32, 24, grey)));
    const std::array<int, 3> pixel = read.Pixel(10, 10);
    EXPECT_NEAR(pixel[0], pixel[1], 1);
    EXPECT_NEAR(pixel[2], pixel[1], 1);
}

TEST(CameraRawDecode, RedAndBlueScalesMultiplyTheirChannels) {
    const std::string file = LeafFile(32, 24, kPatches);
    RawRead plain, scaled;
    scaled.params.RAWRedScale = 0.5;
    scaled.params.RAWBlueScale = 0.25;
    plain.params.RAWGamma = scaled.params.RAWGamma = 1;
    ASSERT_TRUE(plain.Read(file));
    ASSERT_TRUE(scaled.Read(file));
    const auto [x, y] = Middle(plain, 3);
    const std::array<int, 3> a = plain.Pixel(x, y), b = scaled.Pixel(x, y);
    // The white point comes from the scaled image itself, so compare against its green.
    EXPECT_NEAR(b[0] / double(b[1]), 0.5 * a[0] / a[1], 0.02);
    EXPECT_NEAR(b[2] / double(b[1]), 0.25 * a[2] / a[1], 0.02);
}

TEST(CameraRawDecode, UnknownOrShortFilesAbortAndLeaveTheBitmap) {
    const std::string leaf = LeafFile(64, 48, kPatches);
    for (const std::string& file : {std::string("not a camera file at all"), leaf.substr(0, leaf.size() - 100)}) {
        RawRead read;
        read.bitmap.Reallocate(3, 2, ra24RGB);
        EXPECT_FALSE(read.Read(file));
        EXPECT_EQ(read.bitmap.Size(), (TSize{3, 2}));
    }
}

TEST(CameraRawDecode, HeaderlessCasioIsKnownByItsSize) {
    const std::string file = CasioFile();
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.params.RAWCamera, "Casio QV-2000UX ");
    EXPECT_EQ(read.bitmap.Size(), (TSize{1630, 1206}));
    ExpectPatches(read, kCasioPatches, {1, 1, 1}, false);
    RawRead longer;
    EXPECT_FALSE(longer.Read(file + "x"));
}

}  // namespace
}  // namespace reelpost::image::test
