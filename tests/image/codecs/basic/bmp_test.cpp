#include "image/codecs/bmp/bmp.h"

#include "image/codecs/bmp/bmp_run_length.h"
#include "pictures.h"
#include "platform/base/byte_writer.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

/// A bitmap without its file header. `rest` is whatever follows the first 40 bytes, in hexadecimal.
TMemoryStream Dib(int length, TSize size, int bits, int compression, int colors, std::string_view rest) {
    ByteWriter out;
    for (int field : {length, size.Width, size.Height, 1 | bits << 16, compression, 0, 2835, 0, colors, 0})
        out.Write<int32_t>(field);
    out.WriteBytes(HexToBytes(rest));
    return TMemoryStream(out.Take());
}

void ReadDib(Job& job) {
    ReadBMPStream(job.stream, job.bitmap, job.params, job.progress, {.NoFileHeader = true, .AlphaMask = &job.mask});
}

Pixels ReadByFFmpeg(ByteSpan file) {
    return Joined({AsBytes(test::OutputOf(
        {"ffmpeg", "-f", "bmp_pipe", "-i", "-", "-f", "rawvideo", "-pix_fmt", "rgba", "-"}, AsText(file)))});
}

TEST(Bmp, OthersAndWeReadEveryDepthHeaderAndCompression) {
    for (int bits : {1, 4, 8, 24, 32}) {
        for (auto [version, compression] :
             {std::pair{bvWindows, bcNone}, {bvWindows, bcRunLength}, {bvOS2Short, bcRunLength}, {bvOS2Long, bcNone}}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, header " << int{version} << ", " << int{compression});
            Job job{.bitmap = Patchwork(601, 5, 1 << std::min(bits, 8))};
            if (bits == 32) AddAlpha(job.bitmap, true);
            job.params.BitsPerSample = std::min(bits, 8);
            job.params.SamplesPerPixel = bits > 8 ? 3 : 1;
            job.params.BMPVersion = version;
            job.params.BMPCompression = compression;
            WriteBMPStream(job.stream, job.bitmap, job.params, job.progress, /*write_alpha=*/true);
            // ImageMagick misreads the palette after a 64-byte header.
            const Bytes judged =
                version == bvOS2Long ? ReadByFFmpeg(job.stream.Data()) : JudgedPixels("bmp", job.stream.Data());
            EXPECT_EQ(Opaque(judged), Opaque(job.Result()));

            Job back{TMemoryStream(job.stream.Take())};
            ReadBMPStream(back.stream, back.bitmap, back.params, back.progress, {.AlphaMask = &back.mask});
            EXPECT_FALSE(back.Aborted());
            EXPECT_EQ(back.stream.Remaining(), 0);
            EXPECT_EQ(back.params.BMPVersion, version);
            EXPECT_EQ(back.params.ColorMap, job.params.ColorMap);
            if (bits > 1) {
                EXPECT_EQ(back.Result(), job.Result());
            }
        }
    }
}

TEST(Bmp, EncodesRuns) {
    const auto encode = [](auto encoder, const Bytes& row) {
        Bytes out;
        encoder(row, out);
        return BytesToHex(out);
    };
    EXPECT_EQ(encode(EncodeBMPRLE8Row, {5, 5, 5, 1, 2}), "0305010101020000");
    EXPECT_EQ(encode(EncodeBMPRLE8Row, {1, 2, 3}), "0003010203000000");
    EXPECT_EQ(encode(EncodeBMPRLE4Row, {1, 2, 3}), "000312300000");
    EXPECT_EQ(encode(EncodeBMPRLE4Row, Bytes(300, 7)), "FF772D770000");
}

TEST(Bmp, RunsSkipWithDeltasAndDropWhatIsBeyondTheRow) {
    Job job{Dib(40, {4, -4}, 8, 1, 3, "00000000 11111100 22222200  0101 0002 0102 0201 0502 0000 0102 0001")};
    job.params.NativePixelFormat = true;
    ReadDib(job);
    EXPECT_FALSE(job.Aborted());
    std::string rows;
    for (int y = 0; y < 4; ++y) rows += BytesToHex({job.bitmap.RowPointer(y), 4}) + " ";
    EXPECT_EQ(rows, "01000000 00000000 00000101 02000000 ");
    EXPECT_EQ(std::pair(job.params.DpiX, job.params.DpiY), std::pair(72, DefaultDpiY));
}

TEST(Bmp, AppliesChannelMasks) {
    const struct {
        int length, bits, compression;
        const char *rest, *pixel;
    } kCases[] = {
        {40, 16, 0, "FF7F0000", "FFFFFFFF"},
        {40, 16, 0, "10420000", "848484FF"},
        {40, 16, 3, "00F80000 E0070000 1F000000 FFFF0000", "FFFFFFFF"},
        {40, 16, 3, "00F80000 E0070000 1F000000 10840000", "848284FF"},
        {56, 16, 3, "000F0000 F0000000 0F000000 00F00000 5AC30000", "3355AACC"},
        {56, 32, 3, "000000FF 0000FF00 00FF0000 FF000000 80030201", "01020380"},
        {40, 32, 3, "0000F03F 00FC0F00 FF030000 0C200041", "040203FF"},
        {40, 32, 0, "03020100", "010203FF"},
    };
    for (const auto& c : kCases) {
        Job job{Dib(c.length, {1, 1}, c.bits, c.compression, 0, c.rest)};
        ReadDib(job);
        EXPECT_EQ(BytesToHex(job.Result()), c.pixel);
    }
}

/// Repeats the top `bits` of each byte below themselves, as the reader widens channels.
Pixels Rewidened(Pixels pixels, int color_bits, int alpha_bits) {
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int bits = i % 4 == 3 ? alpha_bits : color_bits;
        if (bits == 0) continue;
        const unsigned value = pixels[i] >> (8 - bits);
        unsigned level = 0;
        for (int shift = 8 - bits; shift > -bits; shift -= bits) level |= shift >= 0 ? value << shift : value >> -shift;
        pixels[i] = level;
    }
    return pixels;
}

TEST(Bmp, KeepsPaletteColorsAndFullScaleOfChannels) {
    const struct {
        const char *picture, *subtype, *type, *format;
        // ImageMagick widens 16-bit channels of four bits and fewer by shifting.
        int shifted_color_bits, shifted_alpha_bits;
    } kCases[] = {
        {"xc:red", "", "Palette", "bmp3", 0, 0},
        {"gradient:red-blue", "RGB565", "TrueColor", "bmp", 0, 0},
        {"gradient:lime-blue", "RGB555", "TrueColor", "bmp", 0, 0},
        {"gradient:red-none", "ARGB4444", "TrueColorAlpha", "bmp", 4, 4},
        {"gradient:red-none", "ARGB1555", "TrueColorAlpha", "bmp", 0, 1},
        {"gradient:red-none", "", "TrueColorAlpha", "bmp", 0, 0},
    };
    for (const auto& c : kCases) {
        const std::string file = test::OutputOf({"convert-im6", "-size", "13x64", c.picture, "-fill", "blue", "-draw",
                                                 "point 1,1", "-define", std::string("bmp:subtype=") + c.subtype,
                                                 "-type", c.type, std::string(c.format) + ":-"});
        const Pixels judged = Rewidened(JudgedPixels("bmp", AsBytes(file)), c.shifted_color_bits, c.shifted_alpha_bits);
        for (bool native : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.picture << " " << c.subtype << " " << native);
            Job job{TMemoryStream(Joined({AsBytes(file)}))};
            job.params.NativePixelFormat = native;
            ReadBMPStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask});
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(LargestDifference(job.Result(), judged), 0);
        }
    }
}

/// A file of eight-bit runs, red and blue, of `size`, top row last; `runs` in hexadecimal.
Bytes RunLengthFile(TSize size, std::string_view runs) {
    const Bytes codes = HexToBytes(runs);
    ByteWriter out;
    out.WriteText("BM");
    for (uint32_t field : {uint32_t(14 + 40 + 8 + codes.size()), 0u, 14u + 40 + 8}) out.Write<uint32_t>(field);
    for (int field : {40, size.Width, size.Height, 1 | 8 << 16, 1, int(codes.size()), 2835, 2835, 2, 0})
        out.Write<int32_t>(field);
    out.WriteBytes(HexToBytes("0000FF00 FF000000"));
    out.WriteBytes(codes);
    return out.Take();
}

// The runs of a picture are held to the rows that they make: a code that ends the bitmap early makes all of them; a
// picture of which they make only some, or which is too large, is refused before it is made.
TEST(Bmp, RunsAreHeldToTheRowsTheyMake) {
    std::string twelve_rows;
    for (int i = 0; i < 12; ++i) twelve_rows += "0401 0201 0000";
    const Bytes ended = RunLengthFile({16, 16}, twelve_rows + "0001");
    Job whole{TMemoryStream(Bytes(ended))};
    ReadBMPStream(whole.stream, whole.bitmap, whole.params, whole.progress);
    EXPECT_FALSE(whole.Aborted());
    // FFmpeg reads it so; ImageMagick too, with a warning.
    EXPECT_EQ(whole.Result(), ReadByFFmpeg(ended));

    std::string dense_row;
    for (int i = 0; i < 78; ++i) dense_row += "FF01";
    dense_row += "5001 0000";
    std::string dense;
    for (int i = 0; i < 20000; ++i) dense += dense_row;
    std::string ten_rows;
    for (int i = 0; i < 10; ++i) ten_rows += "0000";
    const std::pair<const char*, Bytes> refused[] = {
        {"ten rows of 5792", RunLengthFile({5792, 5792}, ten_rows)},
        {"20000 pixels square", RunLengthFile({20000, 20000}, dense + "0001")},
    };
    for (const auto& [name, file] : refused) {
        SCOPED_TRACE(name);
        Job job{TMemoryStream(Bytes(file))};
        test::ExpectCostWithin(CostOf([&] { ReadBMPStream(job.stream, job.bitmap, job.params, job.progress); }),
                               100 << 20, 1 + 0.3 * file.size() / 1e6);
        EXPECT_TRUE(job.Aborted());
        EXPECT_TRUE(job.bitmap.HasNoImage());
    }
}

TEST(Bmp, RefusesMismatchedCompressionAndRunsThatEndEarly) {
    for (auto [bits, compression] : {std::pair{4, 1}, {8, 2}, {24, 4}, {8, 1}}) {
        Job job{Dib(40, {1, 2}, bits, compression, 1, "00000000 0100 0000")};
        ReadDib(job);
        EXPECT_TRUE(job.Aborted()) << bits << " " << compression;
        EXPECT_EQ(job.params.BitsPerSample, std::min(bits, 8)) << bits << " " << compression;
    }
}

}  // namespace
}  // namespace reelpost::image
