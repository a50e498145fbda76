#include "image/core/pixels/channels.h"
#include "image/core/pixels/numbers.h"
#include "image/core/pixels/row_bit_depth.h"
#include "image/core/quantize/bilevel.h"
#include "image/core/quantize/neuquant.h"
#include "image/core/quantize/quantizer.h"
#include "images.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using testing::Each;
using testing::ElementsAre;

TEST(Conversion, FollowsTheFormulas) {
    const struct {
        TRasterPixelFormat from;
        const char* pixel;
        TRasterPixelFormat to;
        const char* result;
    } cases[] = {
        {ra24RGB, "C89664", ra8g, "8F"},
        {ra24RGB, "C89664", ra16g, "B58F"},
        {ra24RGB, "FFFFFF", ra32f, "0000803F"},
        {ra24RGB, "010203", raRGB48, "030302020101"},
        {ra24RGB, "010203", ra32RGB, "010203FF"},
        {ra24RGB, "808080", raCMYK, "FFFFFF80"},
        {ra24RGB, "FFFFFF", raCIELab, "FF0000"},
        {ra24RGB, "0000FF", raCIELab, "875043"},
        {ra1g, "80", ra16g, "FFFF"},
        {ra1g, "80", ra8p, "01"},
        {ra8g, "12", ra8p, "12"},
        {ra16g, "3412", ra8g, "12"},
        {ra16g, "3412", raRGB48, "341234123412"},
        {ra32f, "0000003F", ra8g, "7F"},
        {ra32f, "0000003F", ra16g, "FF7F"},
        {ra32f, "0000813F", ra24RGB, "FFFFFF"},  // just above 1
        {ra32f, "000000BF", ra16g, "0000"},      // negative
        {ra32f, "0000C07F", ra8g, "00"},         // NaN
        {raRGB48, "CDAB00000100", ra24RGB, "0000AB"},
        {raRGB48, "E80300000000", ra16g, "D400"},
        {raCMYK, "FF0080FF", ra32RGB, "8000FFFF"},
    };
    for (const auto& test : cases) {
        TRasterBitmap image(1, 1, test.from);
        std::ranges::copy(HexToBytes(test.pixel), image.RowPointer(0));
        image.ChangePixelFormat(test.to);
        EXPECT_EQ(BytesToHex({image.RowPointer(0), size_t(image.BitCount() / 8)}), test.result) << test.pixel;
    }
}

TEST(Conversion, LabComesBackWithinItsPrecision) {
    const TRasterBitmap image = Waves(60, 60);
    EXPECT_LT(MeanDifference(RGBBytesOf(Converted(TRasterBitmap(image), raCIELab)), RGBBytesOf(image)), 2);
}

TEST(Conversion, IntoAnotherImageTakesTheAlphaAndMayChangeTheSource) {
    TRasterBitmap source = Levels({10, 200}, raCMYK), target(2, 1, ra8g);
    source.SetAlphaPixel(0, 0, 3);
    target.ConvertPixelsFrom(source);
    EXPECT_THAT(LevelsOf(target), ElementsAre(10, 200));
    EXPECT_EQ(target.GetAlphaPixel(0, 0), 3);
    EXPECT_EQ(source.PixelFormat(), ra24RGB);
    EXPECT_FALSE(source.HasAlphaChannel());
}

TEST(Bilevel, DitherKeepsBlackAndWhiteCleanInEveryFormat) {
    for (const TRasterPixelFormat format : std::span(kAllFormats).subspan(1)) {
        for (const auto& [level, white_pixels] : {std::pair{0, 0}, {130, 32}, {255, 64}}) {
            TRasterBitmap image = Converted(Flat(8, 8, MakeGray(level)), format);
            image.BilevelMethod = bmOrderedDither;
            image.ChangePixelFormat(ra1g);
            EXPECT_EQ(GrayHistogram(image)[255], white_pixels) << +format;
        }
    }
}

TEST(Bilevel, Thresholds) {
    const auto thresholded = [](const std::vector<int>& levels, int threshold) {
        TRasterBitmap image = Levels(levels);
        ConvertToBilevelThreshold(image, threshold);
        return LevelsOf(image);
    };
    EXPECT_THAT(thresholded({127, 128}, 128), ElementsAre(0, 255));
    EXPECT_THAT(thresholded({10, 20, 30}, kMeanThreshold), ElementsAre(0, 255, 255));
    EXPECT_THAT(thresholded({10, 11, 12, 13, 14, 250}, kMaxEntropyThreshold), ElementsAre(0, 0, 0, 255, 255, 255));
    EXPECT_THAT(thresholded({0, 0}, kMeanThreshold), Each(0));
    EXPECT_THAT(thresholded({0, 0}, kMaxEntropyThreshold), Each(0));
}

TEST(Bilevel, TwoColoursPutTheDarkerFirst) {
    const auto two = TwoColorsToBilevel(Levels({200, 30, 200}));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Color0, MakeGray(30));
    EXPECT_THAT(LevelsOf(two->Bits), ElementsAre(255, 0, 255));
    EXPECT_FALSE(TwoColorsToBilevel(Levels({1, 1})));
    EXPECT_FALSE(TwoColorsToBilevel(Levels({1, 2, 3})));
}

TEST(Quantizer, KeepsFewColoursExactlyAndFindsTheNearestForOthers) {
    const TRGB red = MakeRGB(255, 0, 0), blue = MakeRGB(0, 0, 255);
    std::vector palette(3, kWhite);
    const TRasterQuantizer quantizer(Painted(3, 1, [&](int x, int) { return x == 1 ? red : blue; }), palette, 3);
    EXPECT_THAT(palette, ElementsAre(blue, red, kWhite));
    EXPECT_EQ(quantizer.RGBToIndex(red), 1);
    EXPECT_EQ(quantizer.RGBToIndex(MakeRGB(250, 250, 200)), 1);
}

TEST(Quantizer, GivesGreyImagesARamp) {
    std::vector<TRGB> palette(16);
    const TRasterQuantizer quantizer(Levels({3, 255}), palette, 16);
    EXPECT_EQ(palette[15], MakeGray(240));
    EXPECT_EQ(quantizer.RGBToIndex(kWhite), 15);
}

TEST(Quantizer, ComesCloseToImageMagick) {
    const TRasterBitmap source = Waves(200, 150);
    const std::string original = RGBBytesOf(source);
    for (const auto& [method, colors] : {std::pair{qmBoxSplit, 16}, {qmBoxSplit, 256}, {qmNeuQuant, 256}}) {
        ScopedSetting setting(QuantizerMethod, method);
        TRasterBitmap image(source);
        image.PaletteColors = colors;
        image.ChangePixelFormat(ra8p);
        const std::string theirs = test::OutputOf({"convert-im6", "-size", "200x150", "-depth", "8", "rgb:-", "+dither",
                                                   "-colors", std::to_string(colors), "rgb:-"},
                                                  original);
        EXPECT_LT(MeanDifference(RGBBytesOf(image), original), 1.3 * MeanDifference(theirs, original))
            << method << " " << colors;
    }
}

TEST(Quantizer, NeuQuantFindsTheNearestEntryAlsoInTinyImages) {
    const auto distance = [](TRGB a, TRGB b) { return abs(a.R - b.R) + abs(a.G - b.G) + abs(a.B - b.B); };
    for (const int colors : {1, 5, 128, 1024}) {
        std::vector<TRGB> palette(colors);
        const NeuQuant quantizer(Waves(15, 10), palette, -1);
        for (int i = 0; i < 1000; ++i) {
            const TRGB color = MakeRGB(i * 7, i * 13, i * 29);
            ASSERT_EQ(distance(palette.at(quantizer.IndexOf(color)), color),
                      distance(palette[NearestPaletteIndex(palette, color)], color));
        }
    }
}

TEST(Rows, CopyBitsEqualsCopyingOneByOne) {
    const Bytes source{0xB5, 0x3C, 0x96, 0xE1};
    for (int from = 0; from < 12; ++from) {
        for (int to = 0; to < 12; ++to) {
            for (int count = 0; count <= 20; ++count) {
                Bytes actual{0x5A, 0xFF, 0x00, 0xA5}, expected = actual;
                CopyBits(actual.data(), source.data(), to, from, count, source.size());
                for (int i = 0; i < count; ++i)
                    WriteBitMSB(expected.data(), to + i, TestBitMSB(source.data(), from + i));
                ASSERT_EQ(actual, expected) << from << " " << to << " " << count;
            }
        }
    }
}

TEST(Rows, SwappingRedAndBlueEqualsSwappingOneByOne) {
    // Counts that end in each of the shuffled, the word-wise and the single pixels.
    for (size_t count = 0; count <= 40; ++count) {
        Bytes source(3 * count + 1, 0x77);
        for (size_t i = 0; i < 3 * count; ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
        Bytes expected = source;
        for (size_t i = 0; i < count; ++i) std::swap(expected[3 * i], expected[3 * i + 2]);

        Bytes copied(source.size(), 0x77);
        CopySwapRB24(copied.data(), source.data(), count);
        ASSERT_EQ(copied, expected) << count;
        SwapRB24(source.data(), count);
        ASSERT_EQ(source, expected) << count;
    }
}

TEST(Rows, WideningToOpaque32EqualsWideningOneByOne) {
    // Counts that end in each of the shuffled and the single pixels; the row ends where the pixels do.
    for (size_t count : {0, 1, 2, 5, 6, 7, 9, 10, 13, 17, 31, 800}) {
        Bytes source(3 * count);
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<uint32_t> expected(count), widened(count + 1, 0x12345678);
        for (size_t i = 0; i < count; ++i)
            expected[i] = 0xFF000000u | source[3 * i + 2] << 16 | source[3 * i + 1] << 8 | source[3 * i];

        WidenToOpaque32(widened.data(), source.data(), count);
        EXPECT_EQ(widened.back(), 0x12345678u) << count;
        widened.pop_back();
        ASSERT_EQ(widened, expected) << count;
    }
}

TEST(Rows, ChangeBitDepth) {
    const auto converted = [](const char* row, int from, int to) {
        Bytes target(12, 0xEE);
        const std::array palette{MakeRGB(1, 2, 3), kWhite};
        target.resize(ConvertRowBitDepth(HexToBytes(row).data(), target.data(), from, to, 3, palette));
        return BytesToHex(target);
    };
    EXPECT_EQ(converted("A0", 1, 4), "1010");
    EXPECT_EQ(converted("1230", 4, 8), "010203");
    EXPECT_EQ(converted("010001", 8, 1), "A0");
    EXPECT_EQ(converted("000109", 8, 24), "030201FFFFFF000000");
    EXPECT_EQ(converted("010203", 8, 4), "EEEE");
    EXPECT_EQ(converted("010203", 8, 16), "");
}

TEST(Rows, ReorderChannels) {
    TRasterBitmap image = Flat(1, 1, MakeRGB(1, 2, 3));
    ReorderChannels(image, "gRb");
    EXPECT_EQ(image.GetPixelRGB(0, 0), MakeRGB(3, 1, 2));
    EXPECT_THROW(ReorderChannels(image, "RG"), EInvalidOperation);
}

TEST(Numbers, EdgeCases) {
    EXPECT_THAT((std::array{CeilLog2(0), CeilLog2(1), CeilLog2(256), CeilLog2(257), CeilLog2(-1), CeilLog2(INT32_MIN)}),
                ElementsAre(-1, 0, 8, 9, 32, 31));
    EXPECT_THAT((std::array{BitFieldWidth(0), BitFieldWidth(0x00FF00FF), BitFieldWidth(~0u)}), ElementsAre(0, 8, 32));
    uint8_t byte = 0xC1;
    ReverseByteBits(byte);
    EXPECT_EQ(byte, 0x83);
    EXPECT_EQ(ClampInt(5, 10, 0), 10);
    EXPECT_EQ(RealPower(-2, 11), -2048);
    EXPECT_THROW(RealPower(-2, 0.5), EInvalidOperation);
    EXPECT_EQ(DoublePower(0, -2), 0);
}

}  // namespace
}  // namespace reelpost::image
