#include "image/core/dib/packed_dib.h"
#include "images.h"
#include "platform/base/byte_writer.h"
#include "platform/graphics/canvas.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

Bytes Dib(int width, int height, int bit_count, std::string_view compression, ByteSpan rest) {
    ByteWriter out;
    for (const int field : {40, width, height, 1 | bit_count << 16}) out.Write<int32_t>(field);
    out.WriteText(compression);
    out.WriteZeros(40 - out.Size());
    out.WriteBytes(rest);
    return out.Take();
}

TRasterBitmap Decoded(ByteSpan dib) {
    TRasterBitmap image;
    DIBToRasterBitmap(dib, image);
    return image;
}

TEST(PackedDib, ImageMagickReadsOurs) {
    for (const TRasterPixelFormat format : kAllFormats) {
        const TRasterBitmap image = Converted(Waves(40, 30), format);
        const Bytes dib = CopyBitmaptoDIBEx(image, {3, 5, 0, 20}, 300, 72);
        EXPECT_EQ(Load<int32_t>(&dib[24]), 11811);
        const auto cropped = Painted(37, 15, [&](int x, int y) { return image.GetPixelAsRGB(x + 3, y + 5); });
        EXPECT_EQ(test::OutputOf({"convert-im6", "dib:-", "-depth", "8", "rgb:-"}, AsText(dib)), RGBBytesOf(cropped))
            << +format;
    }
}

TEST(PackedDib, ReadsFfmpegsBitmaps) {
    const std::string pixels = RGBBytesOf(Waves(37, 15));
    // We leave the low bits of a narrow channel clear, where ImageMagick repeats the high ones.
    const std::pair<const char*, std::array<int, 3>> cases[] = {
        {"monob", {8, 8, 8}}, {"gray", {8, 8, 8}},     {"rgb8", {8, 8, 8}},     {"bgr24", {8, 8, 8}},
        {"bgra", {8, 8, 8}},  {"rgb555le", {5, 5, 5}}, {"rgb565le", {5, 6, 5}}, {"rgb444le", {4, 4, 4}},
    };
    for (const auto& [format, channel_bits] : cases) {
        const std::string file = test::OutputOf({"ffmpeg", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "37x15", "-i",
                                                 "-", "-pix_fmt", format, "-c:v", "bmp", "-f", "image2pipe", "-"},
                                                pixels);
        std::string theirs = test::OutputOf({"convert-im6", "bmp:-", "-depth", "8", "rgb:-"}, file);
        for (size_t i = 0; i < theirs.size(); ++i) theirs[i] &= 0xFF00 >> channel_bits[i % 3];
        EXPECT_EQ(MeanDifference(RGBBytesOf(Decoded(AsBytes(file).subspan(14))), theirs), 0) << format;
    }
}

TEST(PackedDib, HonoursTopDownRowsAndWhiteFirstPalettes) {
    const Bytes dib = Dib(2, -2, 1, "", HexToBytes("FFFFFF00 00000000 80000000 00000000"));
    EXPECT_THAT(LevelsOf(Decoded(dib), 0), ElementsAre(0, 255));

    TRasterDibbitmap target;
    EXPECT_EQ(DIBToDibbitmap(dib, target), 1);
    EXPECT_EQ(target.Canvas().Pixel(0, 0), clBlack);

    TBitmap screen(4, 1, pf24bit);
    EXPECT_TRUE(CallDrawDibDraw(screen.Canvas(), screen.Bounds(), dib, {}, {0, 0, 2, 1}));
    EXPECT_EQ(screen.Canvas().Pixel(1, 0), clBlack);
    EXPECT_EQ(screen.Canvas().Pixel(2, 0), clWhite);
}

TEST(PackedDib, RefusesShortAndUnknownData) {
    EXPECT_THROW(Decoded(Dib(30000, 20000, 24, "", Bytes(100))), EReadError);
    EXPECT_THROW(Decoded(Dib(4, 4, 12, "I420", Bytes(23))), EReadError);
    EXPECT_THROW(Decoded(Dib(3, 1, 16, "YUY2", Bytes(6))), EReadError);
    EXPECT_THROW(Decoded(Dib(1, 1, 24, "MJPG", Bytes(100))), EInvalidGraphic);
}

TEST(Yuv, DecodesFfmpegsColourBars) {
    const struct {
        const char* fourcc;
        std::vector<std::string> options;
        double tolerance = 2;
    } cases[] = {
        {"I420", {"-pix_fmt", "yuv420p"}},
        {"YV12", {"-vf", "format=yuv420p,swapuv"}},
        {"YVU9", {"-vf", "format=yuv410p,swapuv"}},
        {"YUY2", {"-pix_fmt", "yuyv422"}},
        {"UYVY", {"-pix_fmt", "uyvy422"}},
        {"cyuv", {"-vf", "vflip", "-pix_fmt", "uyvy422"}},
        {"YVYU", {"-pix_fmt", "yvyu422"}},
        {"Y41P", {"-c:v", "y41p"}},
        {"CLJR", {"-c:v", "cljr"}, 6},
    };
    const auto bars = [](std::vector<std::string> options) {
        options.insert(options.begin(), {"ffmpeg", "-f", "lavfi", "-i", "smptebars=448x96", "-frames", "1"});
        options.insert(options.end(), {"-f", "rawvideo", "-"});
        return test::OutputOf(options);
    };
    const std::string expected = bars({"-pix_fmt", "rgb24"});
    for (const auto& test : cases) {
        std::string frame = bars(test.options);
        // ffmpeg writes this layout's words with the high byte first.
        for (size_t i = 0; i < frame.size() && test.fourcc == std::string("CLJR"); i += 4)
            std::reverse(&frame[i], &frame[i + 4]);
        EXPECT_LT(MeanDifference(RGBBytesOf(Decoded(Dib(448, 96, 16, test.fourcc, AsBytes(frame)))), expected),
                  test.tolerance)
            << test.fourcc;
    }
}

TEST(Yuv, RowsConsumeWholeGroups) {
    // Three pixels a row: black, black or white, white; then a white row.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"IYU2", "801080 801080 80EB80  80EB80 80EB80 80EB80", 0},
        {"IYU1", "8010EB80EB10  80EBEB80EB10", 255},
        {"Y211", "1080EB80  EB80EB80", 0},
        {"YUY2", "1080EB80 EB801080  EB80EB80 EB801080", 255},
    };
    for (const auto& [fourcc, bytes, middle] : cases) {
        const TRasterBitmap image = Decoded(Dib(3, 2, 16, fourcc, HexToBytes(bytes)));
        EXPECT_THAT(LevelsOf(image, 0), ElementsAre(0, middle, 255)) << fourcc;
        EXPECT_THAT(LevelsOf(image, 1), testing::Each(255)) << fourcc;
    }
}

}  // namespace
}  // namespace reelpost::image
