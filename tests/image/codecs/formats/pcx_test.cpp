#include "image/codecs/pcx/pcx.h"

#include "image/codecs/pcx/pcx_lines.h"
#include "made_by_others.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

void Read(Job& job) { ReadPCXStream(job.stream, job.bitmap, job.params, 0, job.progress); }

/// A header of 128 bytes, then `rest` in hexadecimal. `palette` gives the first entries of the header's palette.
Bytes Pcx(int bits, int planes, TSize size, int bytes_per_line, bool run_length, std::string_view rest,
          std::string_view palette = "", int dpi_x = 72, int dpi_y = 72) {
    ByteWriter out;
    out.WriteBytes(std::array<uint8_t, 4>{10, 5, run_length, uint8_t(bits)});
    for (int field : {0, 0, size.Width - 1, size.Height - 1, dpi_x, dpi_y}) out.Write<uint16_t>(field);
    Bytes colors = HexToBytes(palette);
    colors.resize(48);
    out.WriteBytes(colors);
    out.WriteZeros(1);
    out.Write<uint8_t>(planes);
    out.Write<uint16_t>(bytes_per_line);
    out.WriteZeros(128 - out.Size());
    out.WriteBytes(HexToBytes(rest));
    return out.Take();
}

TEST(Pcx, ReadsWhatImageMagickWrites) {
    // The widest is coded in more bytes than the reader takes from the stream at once.
    for (TSize size : {TSize{1, 7}, {13, 7}, {64, 7}, {517, 301}}) {
        const int width = size.Width;
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"-type", "palette"}, {"-compress", "none"}}) {
            SCOPED_TRACE(testing::Message() << width << " " << (options.empty() ? "" : options.back()));
            const Bytes file = MadeByMagick(Patchwork(width, size.Height, width == 1 ? 2 : 40), options, "pcx");
            Job job{TMemoryStream(Copy(file))};
            Read(job);
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.stream.Remaining(), 0);
            EXPECT_EQ(job.Result(), JudgedPixels("pcx", file));
        }
    }
}

TEST(Pcx, WritesEveryDepthThatImageMagickReadsBack) {
    for (int bits : {1, 4, 8, 24}) {
        for (TPCXCompression compression : {pcNone, pcRunLength}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, compression " << int{compression});
            Job job{.bitmap = Patchwork(bits == 8 ? 203 : 31, 6, bits == 24 ? 200 : 1 << std::min(bits, 8))};
            job.params.BitsPerSample = bits == 24 ? 8 : bits;
            job.params.SamplesPerPixel = bits == 24 ? 3 : 1;
            job.params.PCXCompression = compression;
            WritePCXStream(job.stream, job.bitmap, job.params, job.progress);
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.bitmap.PixelFormat(), ra24RGB);

            Job back{TMemoryStream(Copy(job.stream.Data()))};
            Read(back);
            EXPECT_FALSE(back.Aborted());
            EXPECT_EQ(back.stream.Remaining(), 0);
            // ImageMagick takes a set bit for black.
            EXPECT_EQ(back.Result(),
                      bits == 1 ? JudgedByFFmpeg("pcx", job.stream.Data()) : JudgedPixels("pcx", job.stream.Data()));
            if (bits > 1) {
                EXPECT_EQ(back.Result(), job.Result());
            }
        }
    }
}

TEST(Pcx, ReadsSixteenColoursInFourPlanesWithRunsAcrossLines) {
    // Two pixels a row: each of the four planes is one byte, and the run of 0xC4 covers three plane lines.
    const Bytes file = Pcx(1, 4, {2, 2}, 1, true, "C3 40  80 C2 C0 40 C1 C0",
                           "000000 FF0000 00FF00 0000FF 112233 445566 778899 AABBCC");
    Job job{TMemoryStream(Copy(file))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.params.BitsPerSample, 4);
    EXPECT_EQ(job.params.SamplesPerPixel, 1);
    EXPECT_EQ(job.params.ColorMapCount(), 16);
    EXPECT_EQ(job.Result(), JudgedPixels("pcx", file));
    EXPECT_EQ(job.bitmap.GetPixelRGB(1, 0), MakeRGB(0xAA, 0xBB, 0xCC));
}

TEST(Pcx, FourBitRowsEndAtTheWidth) {
    const Bytes file = Pcx(4, 1, {5, 1}, 4, false, "01 23 4F FF", "000000 FF0000 00FF00 0000FF 112233");
    Job job{TMemoryStream(Copy(file))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.Width(), 5);
    EXPECT_EQ(job.Result(), JudgedPixels("pcx", file));
}

TEST(Pcx, TheTrailingPaletteNeedsNoMarker) {
    std::string palette(768, '\0');
    palette.replace(3, 3, "\x10\x20\x30");
    Job job{TMemoryStream(Joined({Pcx(8, 1, {2, 1}, 2, false, "0100"), AsBytes(palette)}))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.GetPixelRGB(0, 0), MakeRGB(0x10, 0x20, 0x30));
    EXPECT_EQ(job.params.ColorMapCount(), 256);
}

TEST(Pcx, AMissingResolutionGivesTheDefaultForBoth) {
    Job job{TMemoryStream(Pcx(8, 3, {1, 1}, 2, false, "0000 0000 0000", "", 0, 72))};
    ReadPCXStream(job.stream, job.bitmap, job.params, 0, job.progress, /*params_only=*/true);
    EXPECT_EQ(std::pair(job.params.DpiX, job.params.DpiY), std::pair(DefaultDpiX, DefaultDpiY));
}

TEST(Pcx, OddLinesArePaddedWithAZeroByte) {
    Bytes coded;
    EXPECT_EQ(pcx::EncodePCXLine(HexToBytes("05 05 05"), coded), 3);
    EXPECT_EQ(BytesToHex(coded), "C30500");
    coded.clear();
    pcx::EncodePCXLine(HexToBytes("C5 01 01"), coded);
    EXPECT_EQ(BytesToHex(coded), "C1C5C20100");

    Job job{.bitmap = Patchwork(3, 1, 3)};
    job.params.PCXCompression = pcNone;
    WritePCXStream(job.stream, job.bitmap, job.params, job.progress);
    ASSERT_EQ(job.stream.Size(), 128 + 12);
    EXPECT_EQ(Load<uint16_t>(&job.stream.Data()[66]), 4);
    for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(job.stream.Data()[128 + plane * 4 + 3], 0);
}

TEST(Pcx, LayoutsItCannotReadAndMissingDataAbort) {
    for (const Bytes& file :
         {Pcx(8, 4, {1, 1}, 2, false, "0102 0304 0506 0708"), Pcx(2, 1, {4, 1}, 2, false, "1B00"),
          Pcx(8, 3, {4, 1}, 2, false, "000000"), Pcx(9, 1, {1, 1}, 2, false, "0000"), Bytes(100, 10)}) {
        SCOPED_TRACE(BytesToHex(ByteSpan(file).first(4)));
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        EXPECT_TRUE(job.Aborted());
    }
    Job short_length{TMemoryStream(Pcx(8, 3, {1, 1}, 2, false, "0000 0000 0000"))};
    ReadPCXStream(short_length.stream, short_length.bitmap, short_length.params, 100, short_length.progress);
    EXPECT_TRUE(short_length.Aborted());
    EXPECT_EQ(short_length.stream.Position(), 100);

    Job cut{TMemoryStream(Pcx(8, 3, {2, 2}, 2, true, "C1FF 0000 0000"))};
    Read(cut);
    EXPECT_TRUE(cut.Aborted());
    EXPECT_EQ(cut.bitmap.GetPixelRGB(0, 0), MakeRGB(255, 0, 0));

    Job full{.bitmap = Patchwork(5, 5, 3)};
    ViewStream disk({});
    WritePCXStream(disk, full.bitmap, full.params, full.progress);
    EXPECT_TRUE(full.Aborted());
    Job odd{.bitmap = Patchwork(5, 5, 3)};
    odd.params.BitsPerSample = 2;
    odd.params.SamplesPerPixel = 1;
    WritePCXStream(odd.stream, odd.bitmap, odd.params, odd.progress);
    EXPECT_TRUE(odd.Aborted());
    EXPECT_EQ(odd.stream.Size(), 0);
}

// Two bytes of a run make 63 bytes of one plane's line; a colour row takes three lines. A megabyte of runs cannot make
// 7000 rows of 7000 colours.
TEST(Pcx, RefusesRunsThatItsBytesCannotHold) {
    std::string runs;
    for (int i = 0; i < 500'000; ++i) runs += "FF00";
    const Bytes page = Pcx(8, 3, {7000, 7000}, 7000, true, runs);
    // Also as the one page of a container: its identifier, the page's offset and the end of the table.
    const Bytes container = Joined({HexToBytes("B168DE3A 0C000000 00000000"), page});
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged);
        Job job{TMemoryStream(Copy(paged ? container : page))};
        test::ExpectCostWithin(
            CostOf([&] { paged ? ReadDCXStream(job.stream, job.bitmap, job.params, job.progress) : Read(job); }),
            100 << 20, 1);
        EXPECT_TRUE(job.Aborted());
        EXPECT_TRUE(job.bitmap.HasNoImage());
    }
}

TEST(Dcx, ReadsThePageAskedForKeptToThoseThereAre) {
    Job job{TMemoryStream(
        MadeByMagick(Patchwork(10, 4, 7), {"(", "+clone", "-rotate", "90", ")", "(", "+clone", "-flip", ")"}, "dcx"))};
    EXPECT_TRUE(IsDCXStream(job.stream));
    EXPECT_EQ(job.stream.Position(), 0);
    job.params.SetImageIndex(7);
    ReadDCXStream(job.stream, job.bitmap, job.params, job.progress);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(std::tuple(job.params.DCXImageIndex, job.params.ImageIndex, job.params.GIFImageIndex),
              std::tuple(2, 2, 2));
    const test::CommandResult third = test::RunCommand(
        {"convert-im6", "dcx:-[2]", "-depth", "16", "-endian", "MSB", "rgba:-"}, AsText(job.stream.Data()));
    Pixels judged;
    for (size_t i = 0; i < third.output.size(); i += 2) judged.push_back(third.output[i]);
    EXPECT_EQ(job.Result(), judged);
}

TEST(Dcx, InsertsAPageWhereAskedOrAtTheEnd) {
    Job job{.bitmap = Patchwork(5, 3, 4)};
    job.params.SetImageIndex(4);
    InsertDCXPage(job.stream, job.bitmap, job.params, job.progress);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(BytesToHex(job.stream.Data().first(12)), "B168DE3A0C00000000000000");

    for (int index : {1, 0, 9}) {
        TRasterBitmap page = Patchwork(6 + index, 2, 3);
        job.params.SetImageIndex(index);
        InsertDCXPage(job.stream, page, job.params, job.progress);
        EXPECT_FALSE(job.Aborted());
    }
    // Beyond the last page, the last is read.
    std::vector<int> widths;
    for (int index = 0; index < 5; ++index) {
        Job page{TMemoryStream(Copy(job.stream.Data()))};
        page.params.SetImageIndex(index);
        ReadDCXStream(page.stream, page.bitmap, page.params, page.progress);
        EXPECT_FALSE(page.Aborted());
        widths.push_back(page.bitmap.Width());
    }
    EXPECT_EQ(widths, (std::vector{6, 5, 7, 15, 15}));
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%w ", "dcx:-"}, AsText(job.stream.Data())), "6 5 7 15 ");
}

TEST(Dcx, LeavesAStreamThatIsNoContainerAlone) {
    Job job{TMemoryStream(HexToBytes("B168DE3A 40000000 00000000"))};
    EXPECT_FALSE(IsDCXStream(job.stream));
    InsertDCXPage(job.stream, Patchwork(2, 2, 2), job.params, job.progress);
    EXPECT_TRUE(job.Aborted());
    EXPECT_EQ(job.stream.Size(), 12);
    Job read{TMemoryStream(HexToBytes("B168DE3A 0C000000 00000000 0A"))};
    ReadDCXStream(read.stream, read.bitmap, read.params, read.progress);
    EXPECT_TRUE(read.Aborted());
}

}  // namespace
}  // namespace reelpost::image
