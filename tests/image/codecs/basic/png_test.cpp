#include "image/codecs/png/png.h"

#include <zlib.h>

#include "pictures.h"
#include "platform/base/zlib_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

std::string Pngcheck(ByteSpan file) {
    const test::TempFolder folder;
    return test::OutputOf({"pngcheck", "-v", folder.Write("a.png", AsText(file))});
}

TEST(Png, WritesEveryColorType) {
    const struct {
        TRasterPixelFormat format;
        int samples, bits;
        bool alpha;
        const char* kind;
    } kCases[] = {
        {ra24RGB, 3, 8, false, "24-bit RGB,"},    {ra8p, 3, 8, true, "32-bit RGB+alpha"},
        {ra24RGB, 1, 4, false, "8-bit palette"},  {ra8p, 1, 8, false, "8-bit palette"},
        {raRGB48, 1, 8, false, "8-bit palette"},  {ra24RGB, 1, 16, true, "8-bit palette"},
        {ra8p, 1, 8, true, "8-bit palette"},      {ra8g, 1, 8, false, "8-bit grayscale"},
        {ra8g, 1, 16, false, "16-bit grayscale"}, {ra1g, 1, 1, false, "1-bit grayscale"},
    };
    int filter = 0;
    for (const auto& c : kCases) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << &c - kCases << " interlaced " << interlaced);
            Job job{.bitmap = Patchwork(37, 11, 200, c.format)};
            if (c.alpha) job.mask = AddAlpha(job.bitmap, c.samples == 3);
            job.params.SamplesPerPixel = c.samples;
            job.params.BitsPerSample = c.bits;
            job.params.PNGInterlaced = interlaced;
            job.params.PNGFilter = TPNGFilter(filter++ % 4);
            job.params.PNGBackground = kWhite;
            WritePNGStream(job.stream, job.bitmap, job.params, job.progress, c.alpha ? &*job.mask : nullptr);
            EXPECT_THAT(Pngcheck(job.stream.Data()), HasSubstr(c.kind));
            EXPECT_EQ(LargestDifference(JudgedPixels("png", job.stream.Data()), job.Result()), 0);

            Job back{TMemoryStream(job.stream.Take())};
            back.bitmap.MemoryThreshold = 0;
            ReadPNGStream(back.stream, back.bitmap, back.params, back.progress);
            EXPECT_FALSE(back.Aborted());
            EXPECT_EQ(back.bitmap.Location(), raFile);
            EXPECT_EQ(LargestDifference(back.Result(), job.Result()), 0);
        }
    }
}

TEST(Png, KeepsAllSixteenBitsOfGrey) {
    Job job{.bitmap = TRasterBitmap(1, 1, ra16g)};
    job.bitmap.SetPixelWord(0, 0, 0x1234);
    job.params.SamplesPerPixel = 1;
    job.params.BitsPerSample = 16;
    WritePNGStream(job.stream, job.bitmap, job.params, job.progress);
    EXPECT_EQ(test::OutputOf({"convert-im6", "png:-", "-endian", "MSB", "gray:-"}, AsText(job.stream.Data())),
              "\x12\x34");
    Job back{TMemoryStream(job.stream.Take())};
    back.params.NativePixelFormat = true;
    ReadPNGStream(back.stream, back.bitmap, back.params, back.progress);
    EXPECT_EQ(back.bitmap.GetPixelWord(0, 0), 0x1234);
}

TEST(Png, KeepsBackgroundResolutionAndTexts) {
    Job job{.bitmap = Patchwork(3, 3, 3)};
    job.params.PNGBackground = MakeRGB(255, 16, 1);
    job.params.SetDpiX(96);
    job.params.PNGTextKeys = {"Title", "Author", "Unpaired"};
    job.params.PNGTextValues = {"a", "b"};
    WritePNGStream(job.stream, job.bitmap, job.params, job.progress);
    EXPECT_THAT(Pngcheck(job.stream.Data()),
                testing::AllOf(HasSubstr("red = 0x00ff, green = 0x0010, blue = 0x0001"), HasSubstr("3780x0")));

    Job back{TMemoryStream(job.stream.Take())};
    EXPECT_TRUE(IsPNGStream(back.stream));
    ReadPNGStream(back.stream, back.bitmap, back.params, back.progress, /*params_only=*/true);
    EXPECT_EQ(back.params.PNGBackground, job.params.PNGBackground);
    EXPECT_EQ(std::pair(back.params.DpiX, back.params.DpiY), std::pair(96, DefaultDpiY));
    EXPECT_THAT(back.params.PNGTextKeys, testing::ElementsAre("Title", "Author"));
    EXPECT_EQ(back.params.PNGTextValues, job.params.PNGTextValues);
}

TEST(Png, MakesTheTransparentColorOfEveryTypeClear) {
    const struct {
        const char *picture, *type, *depth;
        TRasterPixelFormat plain, native;
    } kCases[] = {
        {"xc:white", "0", "1", ra1g, ra1g},
        {"gradient:white-gray20", "0", "2", ra24RGB, ra24RGB},
        {"gradient:white-gray20", "0", "8", ra24RGB, ra8g},
        {"gradient:white-gray20", "0", "16", ra24RGB, ra16g},
        {"gradient:red-blue", "2", "8", ra24RGB, ra24RGB},
        {"gradient:red-blue", "2", "16", ra24RGB, ra24RGB},
        {"xc:red", "3", "1", ra24RGB, ra24RGB},
        {"gradient:red-blue", "3", "8", ra24RGB, ra8p},
    };
    for (const auto& c : kCases) {
        for (const char* interlace : {"None", "PNG"}) {
            const std::string prefix = *c.type == '3' ? "png8:" : "png:";
            const std::string file =
                test::OutputOf({"convert-im6", "-size", "13x7", c.picture, "-fill", "black", "-draw", "point 1,1",
                                "-draw", "point 12,6", "-transparent", "black", "-interlace", interlace, "-define",
                                "png:color-type="s + c.type, "-define", "png:bit-depth="s + c.depth, prefix + "-"});
            const Pixels judged = JudgedPixels("png", AsBytes(file));
            ASSERT_EQ(judged[4 * 14 + 3], 0);
            for (bool native : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.type << " " << c.depth << " " << interlace << " " << native);
                Job job{TMemoryStream(Joined({AsBytes(file)}))};
                job.params.NativePixelFormat = native;
                ReadPNGStream(job.stream, job.bitmap, job.params, job.progress);
                EXPECT_FALSE(job.Aborted());
                EXPECT_EQ(job.params.BitsPerSample, std::stoi(c.depth));
                EXPECT_EQ(job.bitmap.PixelFormat(), native ? c.native : c.plain);
                EXPECT_EQ(LargestDifference(judged, job.Result()), 0);
            }
        }
    }
}

TEST(Png, ShowsTheTransparencyOfTheRowsBeforeADamage) {
    for (const char* interlace : {"None", "PNG"}) {
        std::string file =
            test::OutputOf({"convert-im6", "-size",           "300x400",    "xc:gray",   "+noise",
                            "Random",      "-fill",           "black",      "-draw",     "point 1,1",
                            "-fill",       "white",           "-draw",      "point 2,1", "-transparent",
                            "black",       "-colorspace",     "gray",       "-define",   "png:color-type=0",
                            "-define",     "png:bit-depth=8", "-interlace", interlace,   "-strip",
                            "png:-"});
        file.resize(file.size() - 1000);
        Job job{TMemoryStream(Joined({AsBytes(file)}))};
        job.params.NativePixelFormat = true;
        // Rows that are missing hold zeros, which would otherwise match the transparent level.
        job.bitmap.Reallocate(300, 400, ra8g);
        job.bitmap.FillWithValue(0);
        ReadPNGStream(job.stream, job.bitmap, job.params, job.progress);
        EXPECT_TRUE(job.Aborted()) << interlace;
        ASSERT_TRUE(job.bitmap.HasAlphaChannel()) << interlace;
        const TRasterBitmap& alpha = *job.bitmap.AlphaChannel();
        EXPECT_EQ(std::tuple(alpha.GetPixelByte(1, 1), alpha.GetPixelByte(2, 1)), std::tuple(0, 255)) << interlace;
        if (*interlace == 'N') {
            EXPECT_EQ(alpha.GetPixelByte(299, 399), 255);
        }
    }
}

Bytes Chunk(std::string_view type, ByteSpan body) {
    const Bytes typed = Joined({AsBytes(type), body});
    Bytes length(4), crc(4);
    Store<uint32_t>(length.data(), body.size(), std::endian::big);
    Store<uint32_t>(crc.data(), crc32(0, typed.data(), typed.size()), std::endian::big);
    return Joined({length, typed, crc});
}

TEST(Png, RefusesAnIndexBeyondThePalette) {
    // One row of four pixels, the last of which names a fourth colour of three.
    for (auto [bits, row] : {std::pair{2, HexToBytes("001B")}, {8, HexToBytes("0000010203")}}) {
        const Bytes header = Joined({HexToBytes("00000004 00000001"), Bytes{uint8_t(bits), 3, 0, 0, 0}});
        const Bytes file = Joined({HexToBytes("89504E470D0A1A0A"), Chunk("IHDR", header),
                                   Chunk("PLTE", HexToBytes("FF0000 00FF00 0000FF")), Chunk("tRNS", Bytes{128}),
                                   Chunk("IDAT", Deflate(row)), Chunk("IEND", {})});
        for (bool native : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, native " << native);
            Job job{TMemoryStream(file)};
            job.params.NativePixelFormat = native;
            ReadPNGStream(job.stream, job.bitmap, job.params, job.progress);
            EXPECT_TRUE(job.Aborted());
            const Pixels result = job.Result();
            EXPECT_EQ(Pixels(result.begin() + 4, result.begin() + 12), (Pixels{0, 255, 0, 255, 0, 0, 255, 255}));
        }
    }
}

TEST(Png, StopsAtAChunkThatIsLongerThanTheFile) {
    Job job{.bitmap = Patchwork(3, 3, 3)};
    WritePNGStream(job.stream, job.bitmap, job.params, job.progress);
    const ByteSpan header = job.stream.Data().first(33);
    Job back{TMemoryStream(Joined({header, HexToBytes("7F000000"), AsBytes("tEXtbody")}))};
    ReadPNGStream(back.stream, back.bitmap, back.params, back.progress);
    EXPECT_TRUE(back.Aborted());
    EXPECT_EQ(back.stream.Remaining(), 4);
}

TEST(Png, RefusesASixteenBitPalette) {
    Job job{.bitmap = Patchwork(3, 3, 3)};
    job.params.SamplesPerPixel = 1;
    job.params.BitsPerSample = 16;
    EXPECT_THROW(WritePNGStream(job.stream, job.bitmap, job.params, job.progress), EInvalidGraphic);
}

}  // namespace
}  // namespace reelpost::image
