#include "image/codecs/targa/targa.h"

#include <set>

#include "image/codecs/targa/targa_header.h"
#include "made_by_others.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

namespace chrono = std::chrono;

void Read(Job& job) { ReadTGAStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask}); }

/// A header, then `rest` in hexadecimal.
Bytes Tga(int type, int depth, TSize size, int descriptor, std::string_view rest, int map_type = 0, int map_length = 0,
          int map_entry = 0) {
    targa::Header header;
    header.MapType = map_type;
    header.Type = type;
    header.MapLength = map_length;
    header.MapEntrySize = map_entry;
    header.Width = size.Width;
    header.Height = size.Height;
    header.Depth = depth;
    header.Descriptor = descriptor;
    return Joined({targa::HeaderBytes(header), HexToBytes(rest)});
}

TEST(Targa, ReadsWhatImageMagickWrites) {
    TRasterBitmap transparent = Patchwork(17, 6, 30);
    AddAlpha(transparent, true);
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"true colour, runs", {}},
        {"true colour", {"-compress", "none"}},
        {"palette", {"-type", "palette"}},
        {"palette, raw", {"-type", "palette", "-compress", "none"}},
        {"grey", {"-colorspace", "gray"}},
        {"grey, raw", {"-colorspace", "gray", "-compress", "none"}},
        {"bottom up", {"-orient", "bottomleft"}},
        {"alpha, runs", {}},
        {"alpha", {"-compress", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool alpha = std::string_view(c.name).starts_with("alpha");
        const Bytes file = alpha ? MadeByMagickWithAlpha(transparent, c.options, "tga")
                                 : MadeByMagick(Patchwork(17, 6, 30), c.options, "tga");
        Job job{TMemoryStream(Copy(file))};
        EXPECT_TRUE(IsTGAStream(job.stream));
        Read(job);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.stream.Remaining(), 0);
        EXPECT_EQ(job.mask.has_value(), alpha);
        EXPECT_EQ(job.Result(), JudgedPixels("tga", file));
    }
}

TEST(Targa, WritesEveryDepthThatImageMagickReadsBack) {
    struct Case {
        int bits, samples;
        bool alpha, gray, runs;
        uint8_t type, depth;
    };
    const Case cases[] = {
        {1, 1, false, false, true, 3, 1},   {4, 1, false, false, true, 1, 4}, {8, 1, false, false, true, 9, 8},
        {8, 1, false, false, false, 1, 8},  {8, 1, false, true, true, 11, 8}, {8, 3, false, false, true, 10, 24},
        {8, 3, false, false, false, 2, 24}, {8, 3, true, false, true, 2, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " x " << c.samples << (c.alpha ? " alpha" : "")
                                        << (c.gray ? " grey" : "") << (c.runs ? " runs" : ""));
        Job job{.bitmap = Patchwork(23, 5, c.bits == 24 ? 200 : 1 << std::min(c.bits, 8))};
        if (c.alpha) job.mask = AddAlpha(job.bitmap, true);
        job.params.BitsPerSample = c.bits;
        job.params.SamplesPerPixel = c.samples;
        job.params.TGAGrayLevel = c.gray;
        job.params.TGACompressed = c.runs;
        WriteTGAStream(job.stream, job.bitmap, job.params, job.progress);
        EXPECT_FALSE(job.Aborted());
        const ByteSpan file = job.stream.Data();
        EXPECT_EQ(std::pair(file[2], file[16]), std::pair(c.type, c.depth));

        Job back{TMemoryStream(Copy(file))};
        Read(back);
        EXPECT_FALSE(back.Aborted());
        EXPECT_EQ(back.stream.Remaining(), 0);
        // ImageMagick reads no 1-bit or 4-bit files.
        if (c.bits >= 8) {
            EXPECT_EQ(back.Result(), JudgedPixels("tga", file));
        }
        if (c.bits >= 4 && !c.gray) {
            EXPECT_EQ(back.Result(), job.Result());
        }
    }
}

TEST(Targa, GreyIsThatOfEachPixelsColourInAPaletteOf256) {
    // More colours than the palette holds.
    Job job{.bitmap = TRasterBitmap(40, 40, ra24RGB)};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) job.bitmap.SetPixelRGB(x, y, MakeRGB(x * 6, y * 6, (x + y) * 3));
    job.params.BitsPerSample = 8;
    job.params.SamplesPerPixel = 1;
    job.params.TGAGrayLevel = true;
    job.params.TGACompressed = false;
    WriteTGAStream(job.stream, job.bitmap, job.params, job.progress);
    ASSERT_FALSE(job.Aborted());
    ASSERT_EQ(job.params.ColorMap.size(), 256u);
    std::set<uint8_t> palette_grays;
    for (TRGB color : job.params.ColorMap) palette_grays.insert(RGBToGray(color));
    const ByteSpan file = job.stream.Data();
    const ByteSpan grays = file.subspan(18 + file[0], 40 * 40);
    int off_palette = 0;
    for (uint8_t gray : grays) off_palette += !palette_grays.contains(gray);
    EXPECT_EQ(off_palette, 0);
    EXPECT_LE(std::set<uint8_t>(grays.begin(), grays.end()).size(), palette_grays.size());
}

TEST(Targa, RunsGoOnIntoTheNextLineAndRowsFollowTheDescriptor) {
    // Three pixels a line, bottom line first and mirrored; a run of four covers a line and a pixel of the next.
    const Bytes file = Tga(10, 24, {3, 2}, 0x10, "83 0000FF  01 00FF00 FF0000");
    Job job{TMemoryStream(Copy(file))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.stream.Remaining(), 0);
    EXPECT_EQ(job.Result(), JudgedPixels("tga", file));
    EXPECT_EQ(job.bitmap.GetPixelRGB(0, 0), MakeRGB(0, 0, 255));
    EXPECT_EQ(job.bitmap.GetPixelRGB(0, 1), MakeRGB(255, 0, 0));
    EXPECT_EQ(job.bitmap.GetPixelRGB(2, 0), MakeRGB(255, 0, 0));
    EXPECT_EQ(job.bitmap.GetPixelRGB(1, 0), MakeRGB(0, 255, 0));
}

TEST(Targa, AlphaOfZeroThroughoutMeansOpaque) {
    Job clear{TMemoryStream(Tga(2, 32, {2, 1}, 0x28, "01020300 04050600"))};
    Read(clear);
    EXPECT_FALSE(clear.Aborted());
    EXPECT_FALSE(clear.mask.has_value());
    Job some{TMemoryStream(Tga(2, 32, {2, 1}, 0x28, "01020300 04050680"))};
    Read(some);
    ASSERT_TRUE(some.mask.has_value());
    EXPECT_EQ(some.mask->RowPointer(0)[1], 0x80);
}

/// Pillow's Targa coder: "write" makes a file of grey and alpha from the pairs given, "read" gives red, green, blue
/// and alpha.
Bytes ByPillow(const std::string& action, ByteSpan input, const std::string& options = "") {
    const std::string script = R"(
import io, sys
from PIL import Image
data = sys.stdin.buffer.read()
out = io.BytesIO()
if sys.argv[1] == "write":
    Image.frombytes("LA", (int(sys.argv[2]), int(sys.argv[3])), data).save(out, "TGA", **eval(sys.argv[4] or "{}"))
else:
    out.write(Image.open(io.BytesIO(data)).convert("RGBA").tobytes())
sys.stdout.buffer.write(out.getvalue())
)";
    return Joined(
        {AsBytes(test::OutputOf({"/usr/bin/python3", "-c", script, action, "9", "4", options}, AsText(input)))});
}

TEST(Targa, ReadsGreyWithAlphaAsPillowWritesIt) {
    Bytes pairs;
    for (int i = 0; i < 9 * 4; ++i) pairs.insert(pairs.end(), {uint8_t(i * 37), uint8_t(i < 9 ? 255 : i * 29)});
    // Runs of the same grey and alpha, and a row of clear pixels.
    std::fill_n(pairs.begin(), 12, 0x40);
    std::fill_n(pairs.end() - 18, 18, 0);
    for (const std::string options : {"", "dict(compression='tga_rle')"}) {
        SCOPED_TRACE(options);
        const Bytes file = ByPillow("write", pairs, options);
        ASSERT_EQ(file[16], 16);
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        EXPECT_FALSE(job.Aborted());
        ASSERT_TRUE(job.mask.has_value());
        EXPECT_EQ(job.Result(), ByPillow("read", file));
        EXPECT_EQ(job.params.SamplesPerPixel, 1);
    }
}

TEST(Targa, ColorMapsOfSixteenBitsAndWithAlpha) {
    Job words{TMemoryStream(Tga(1, 8, {2, 1}, 0x20, "1F00 E07F  01 00", 1, 2, 16))};
    Read(words);
    EXPECT_FALSE(words.Aborted());
    EXPECT_EQ(words.bitmap.GetPixelRGB(0, 0), MakeRGB(248, 248, 0));
    EXPECT_EQ(words.params.ColorMapCount(), 2);
    // Five bits are widened by a shift, where ImageMagick scales them to full range.
    EXPECT_EQ(words.bitmap.GetPixelRGB(1, 0), MakeRGB(0, 0, 248));

    Job alphas{TMemoryStream(Tga(1, 8, {2, 1}, 0x20, "0000FF00 00FF00FF  00 01", 1, 2, 32))};
    Read(alphas);
    ASSERT_TRUE(alphas.mask.has_value());
    EXPECT_EQ(alphas.Result(), HexToBytes("FF000000 00FF00FF"));
}

TEST(Targa, KeepsTheExtensionFields) {
    Job job{.bitmap = Patchwork(3, 2, 3)};
    job.params.TGAAuthor = "Ann";
    job.params.TGAImageName = "Job";
    job.params.TGADate = chrono::local_days(chrono::year(2024) / 2 / 29) + chrono::hours(13) + chrono::minutes(5);
    job.params.TGAKeyColor = MakeRGB(1, 2, 3);
    job.params.TGAAspectRatio = 1.5;
    job.params.TGAGamma = 2.2;
    job.params.TGADescriptor = "made here";
    WriteTGAStream(job.stream, job.bitmap, job.params, job.progress);
    const ByteSpan file = job.stream.Data();
    const ByteSpan extension = file.subspan(file.size() - 26 - 495, 495);
    EXPECT_EQ(BytesToHex(extension.subspan(474, 8)), "983A1027F0551027");

    Job back{TMemoryStream(Copy(file))};
    Read(back);
    EXPECT_FALSE(back.Aborted());
    EXPECT_EQ(std::tuple(back.params.TGAAuthor, back.params.TGAImageName, back.params.TGADescriptor),
              std::tuple("Ann", "Job", std::string("made here\0", 10)));
    EXPECT_EQ(back.params.TGADate, job.params.TGADate);
    EXPECT_EQ(back.params.TGAKeyColor, MakeRGB(1, 2, 3));
    EXPECT_EQ(back.params.TGAAspectRatio, 1.5);

    // A stamp that names no day is passed over, and a file without a footer has none of the fields.
    Bytes wrong = Copy(file);
    Store<uint16_t>(&wrong[wrong.size() - 26 - 495 + 367], 13);
    Job undated{TMemoryStream(std::move(wrong))};
    undated.params.TGAAuthor = "someone";
    Read(undated);
    EXPECT_EQ(undated.params.TGADate, TTGAParams::Today());
    Job bare{TMemoryStream(Copy(file.first(file.size() - 26)))};
    bare.params.TGAAuthor = "someone";
    Read(bare);
    EXPECT_FALSE(bare.Aborted());
    EXPECT_EQ(bare.params.TGAAuthor, "");
}

TEST(Targa, OneColourLinesBecomeRunsOfAtMost128) {
    Bytes coded;
    targa::EncodeTGALine(Bytes(3 * 300, 7), 3, coded);
    EXPECT_EQ(BytesToHex(coded), "FF070707FF070707AB070707");
    coded.clear();
    targa::EncodeTGALine(HexToBytes("01 02 03 03 04"), 1, coded);
    EXPECT_EQ(BytesToHex(coded), "01010281030004");
}

TEST(Targa, RefusesHeadersItDoesNotKnowAndReportsMissingPixels) {
    for (const Bytes& file :
         {Tga(2, 24, {1, 1}, 0x20, "000000", 2), Tga(4, 24, {1, 1}, 0x20, "000000"), Tga(2, 15, {1, 1}, 0x20, "0000"),
          Tga(2, 24, {0, 1}, 0x20, ""), Tga(9, 4, {2, 1}, 0x20, "0001", 1, 16, 24), Bytes(10)}) {
        SCOPED_TRACE(BytesToHex(file));
        Job job{TMemoryStream(Copy(file))};
        EXPECT_EQ(IsTGAStream(job.stream), file.size() > 18 && file[2] == 9);
        Read(job);
        EXPECT_TRUE(job.Aborted());
    }
    // Pixels that the file cannot hold are refused before they are allocated.
    Job cut{TMemoryStream(Tga(2, 24, {2, 2}, 0x20, "0000FF 00FF00 FF"))};
    Read(cut);
    EXPECT_TRUE(cut.Aborted());
    EXPECT_TRUE(cut.bitmap.HasNoImage());
}

// A packet repeats one stored pixel 128 times at most, so a megabyte of 24-bit packets cannot make 64 million pixels.
TEST(Targa, RefusesRunsThatItsBytesCannotHold) {
    std::string packets;
    for (int i = 0; i < 250'000; ++i) packets += "FF000000";
    Job job{TMemoryStream(Tga(10, 24, {8000, 8000}, 0, packets))};
    test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 1);
    EXPECT_TRUE(job.Aborted());
    EXPECT_TRUE(job.bitmap.HasNoImage());
}

TEST(Targa, WritesACopyOfOtherPixelFormatsAndReportsAShortWrite) {
    Job job{.bitmap = Patchwork(9, 4, 20, raRGB48)};
    WriteTGAStream(job.stream, job.bitmap, job.params, job.progress);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.PixelFormat(), raRGB48);
    Job back{TMemoryStream(Copy(job.stream.Data()))};
    Read(back);
    EXPECT_EQ(back.Result(), PixelsOf(Patchwork(9, 4, 20)));

    Job full{.bitmap = Patchwork(5, 5, 3)};
    ViewStream disk({});
    WriteTGAStream(disk, full.bitmap, full.params, full.progress);
    EXPECT_TRUE(full.Aborted());
}

}  // namespace
}  // namespace reelpost::image
