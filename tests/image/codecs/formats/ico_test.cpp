#include "image/codecs/ico/ico.h"

#include "image/codecs/ico/icon_directory.h"
#include "image/io/image_io.h"
#include "made_by_others.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using ico::DibHeader;
using ico::Entry;

void Read(Job& job, int index = 0) {
    job.params.SetImageIndex(index);
    ReadICOStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask});
}

/// What ImageMagick sees in image `index` of an icon or cursor.
Pixels JudgedImage(ByteSpan file, int index, const std::string& format = "ico") {
    const test::CommandResult result = test::RunCommand(
        {"convert-im6", format + ":-[" + std::to_string(index) + "]", "-depth", "16", "-endian", "MSB", "rgba:-"},
        AsText(file));
    Pixels pixels;
    for (size_t i = 0; i < result.output.size() && result.status == 0; i += 2) pixels.push_back(result.output[i]);
    return pixels;
}

struct Image {
    Entry entry;
    Bytes data;
};

/// A directory of `type` for the images, each followed by its data.
Bytes IconFile(std::vector<Image> images, uint16_t type = ico::kIcon) {
    Bytes file = Copy(ico::DirectoryHeaderBytes(images.size()));
    Store<uint16_t>(&file[2], type);
    size_t offset = file.size() + ico::kEntrySize * images.size();
    for (Image& image : images) {
        image.entry.DataOffset = offset;
        image.entry.DataSize = image.data.size();
        offset += image.data.size();
        file = Joined({file, ico::EntryBytes(image.entry)});
    }
    for (const Image& image : images) file = Joined({file, image.data});
    return file;
}

/// A bitmap header for `size` and `bits`, then `rest` in hexadecimal.
Bytes Dib(TSize size, int bits, std::string_view rest) {
    DibHeader header;
    header.Width = size.Width;
    header.Height = size.Height * 2;
    header.BitCount = bits;
    return Joined({ico::DibHeaderBytes(header), HexToBytes(rest)});
}

TEST(Icon, ReadsTheSamplesAsImageMagickDoesOrRefusesThem) {
    const auto files = test::SampleFiles("ico");
    if (files.empty()) GTEST_SKIP();
    for (const Path& path : files) {
        const Bytes file = ReadFile(path);
        const bool damaged = path.filename().string().starts_with("oss-fuzz-testcase-6");
        const std::string name = path.filename().string();
        for (int index = 0; index < Load<uint16_t>(&file[4]); ++index) {
            SCOPED_TRACE(name + " " + std::to_string(index));
            Job job{TMemoryStream(Copy(file))};
            Read(job, index);
            const Pixels judged = JudgedImage(file, index);
            if (job.bitmap.HasNoImage()) {
                EXPECT_TRUE(judged.empty() || job.Aborted());
                continue;
            }
            EXPECT_EQ(job.Aborted(), damaged && name != "oss-fuzz-testcase-62541.ico");
            // Its header says 15 x 1, where the directory says 1 x 1; the header is believed.
            if (name == "oss-fuzz-testcase-62541.ico") {
                EXPECT_EQ(job.bitmap.Size(), (TSize{15, 1}));
            } else if (!job.Aborted()) {
                EXPECT_EQ(LargestDifference(job.Result(), judged), 0);
            }
        }
    }
}

TEST(Icon, ReadsWhatImageMagickWritesWithItsAlpha) {
    TRasterBitmap image = Patchwork(37, 21, 30);
    AddAlpha(image, true);
    for (const auto& [name, options] : {std::pair<std::string, std::vector<std::string>>{"alpha", {}},
                                        {"opaque", {"-alpha", "off"}},
                                        {"large, as PNG", {"-resize", "256x256!"}}}) {
        SCOPED_TRACE(name);
        const Bytes file = MadeByMagickWithAlpha(image, options, "ico");
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.mask.has_value(), name != "opaque");
        EXPECT_EQ(job.Result(), JudgedImage(file, 0));
    }
}

TEST(Icon, WritesEveryDepthThatImageMagickReadsBack) {
    Job job{.bitmap = Patchwork(40, 40, 30)};
    AddAlpha(job.bitmap, true);
    const std::vector<TSize> sizes{{16, 16}, {32, 32}, {48, 48}, {40, 40}, {23, 9}, {256, 256}};
    const std::vector<int> bits{4, 8, 32, 24, 1, 32};
    WriteICOStream(job.stream, job.bitmap, job.params, job.progress, sizes, bits);
    EXPECT_FALSE(job.Aborted());
    EXPECT_TRUE(job.bitmap.HasAlphaChannel());
    const ByteSpan file = job.stream.Data();
    job.stream.SetPosition(0);
    EXPECT_TRUE(IsICOStream(job.stream));
    // Width, height, colour count and bit count of each entry.
    std::vector<std::string> entries;
    for (size_t k = 0; k < sizes.size(); ++k) entries.push_back(BytesToHex(file.subspan(6 + 16 * k, 8)));
    EXPECT_EQ(entries, (std::vector<std::string>{"1010100000000000", "2020FF0000000000", "3030000001002000",
                                                 "2828000001001800", "1709020000000000", "0000000001002000"}));
    for (size_t k = 0; k < sizes.size(); ++k) {
        SCOPED_TRACE(k);
        Job back{TMemoryStream(Copy(file))};
        Read(back, k);
        EXPECT_FALSE(back.Aborted());
        EXPECT_EQ(back.bitmap.Size(), sizes[k]);
        EXPECT_EQ(LargestDifference(back.Result(), JudgedImage(file, k)), 0);
        // At 24 bits nothing is transparent; at the image's own size and 32 bits, nothing is lost.
        EXPECT_EQ(back.mask.has_value(), bits[k] != 24);
        if (k == 3) {
            EXPECT_EQ(back.Result(), Opaque(PixelsOf(job.bitmap)));
        }
    }
    EXPECT_EQ(job.params.ColorMapCount(), 256);
}

TEST(Icon, EntriesOf256PixelsComeAfterTheOthers) {
    const Bytes file = IconFile({{{.BitCount = 32}, Dib({256, 256}, 32, "")},
                                 {{.Width = 1, .Height = 1, .BitCount = 32}, Dib({1, 1}, 32, "332211FF 00000000")}});
    Job first{TMemoryStream(Copy(file))};
    Read(first, 0);
    EXPECT_FALSE(first.Aborted());
    EXPECT_EQ(first.bitmap.GetPixelRGB(0, 0), MakeRGB(0x11, 0x22, 0x33));
    EXPECT_EQ(first.params.ICOSizes[0], (TSize{1, 1}));
    EXPECT_EQ(first.params.ICOSizes[1], (TSize{256, 256}));
    // The second entry is the large one, which holds no pixels.
    Job large{TMemoryStream(Copy(file))};
    Read(large, 1);
    EXPECT_EQ(large.params.Width, 256);
    EXPECT_TRUE(large.Aborted());
}

TEST(Icon, TransparencyComesFromAlphaOrElseTheAndMask) {
    struct Case {
        const char* name;
        int bits;
        std::string pixels;
        Pixels expected;
    };
    // Two pixels; the mask's first bit is set.
    const Case cases[] = {
        {"alpha", 32, "01020380 040506FF  80000000", HexToBytes("03020180 060504FF")},
        {"mask", 32, "01020300 04050600  80000000", HexToBytes("03020100 060504FF")},
        {"24 bits", 24, "010203 040506 0000  80000000", HexToBytes("FFFFFF00 060504FF")},
        {"4 bits", 4, "00000000 FF000000" + std::string(14 * 8, '0') + "01000000 80000000",
         HexToBytes("FFFFFF00 0000FFFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = IconFile({{{.Width = 2, .Height = 1}, Dib({2, 1}, c.bits, c.pixels)}});
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(BytesToHex(job.Result()), BytesToHex(c.expected));
        EXPECT_EQ(job.stream.Remaining(), 0);
    }
}

TEST(Icon, BilevelTransparencyShowsTheBackground) {
    // Colour bits 0 and 1, both transparent.
    const Bytes file = IconFile({{{.Width = 2, .Height = 1}, Dib({2, 1}, 1, "00000000 FFFFFF00  40000000 C0000000")}});
    for (TRGB background : {kWhite, kBlack}) {
        Job job{TMemoryStream(Copy(file))};
        job.params.ICOBackground = background;
        Read(job);
        EXPECT_EQ(job.bitmap.GetPixelByte(0, 0) & 0xC0, background == kWhite ? 0x80 : 0x40);
        EXPECT_EQ(BytesToHex({job.mask->RowPointer(0), 2}), "0000");
    }
}

TEST(Cursor, ReadsItsHotSpotAndShowsTheBackgroundWhereTransparent) {
    // Four bits, three pixels; the second and third are transparent.
    const Bytes file = IconFile(
        {{{.Width = 0, .Height = 1, .Planes = 2, .BitCount = 1},
          Dib({3, 1}, 4, "00000000 0000FF00 FF000000 00000000 " + std::string(12 * 8, '0') + "12100000 60000000")}},
        ico::kCursor);
    Job job{TMemoryStream(Copy(file))};
    EXPECT_TRUE(IsCURStream(job.stream));
    EXPECT_FALSE(IsICOStream(job.stream));
    job.params.CURBackground = MakeRGB(1, 2, 3);
    ReadCURStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask});
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(std::pair(job.params.CURHotSpotX, job.params.CURHotSpotY), std::pair(2, 1));
    EXPECT_EQ(BytesToHex(job.Result()), "FF0000FF0102030001020300");
    // ImageMagick takes a width byte of 0 for 256.
    Bytes sized = file;
    sized[6] = 3;
    EXPECT_EQ(LargestDifference(job.Result(), JudgedImage(sized, 0, "cur")), 0);
}

/// The PNG that the I/O component makes of a file, saved at the depth that a conversion asks for.
Bytes SavedAsPNG(ByteSpan file) {
    TImageIO io;
    TMemoryStream in(Copy(file));
    io.LoadFromStream(in);
    EXPECT_FALSE(io.AbortFlag());
    io.FormatParams().BitsPerSample = 8;
    io.FormatParams().SamplesPerPixel = 3;
    TMemoryStream out;
    io.SaveToStreamPNG(out);
    EXPECT_FALSE(io.AbortFlag());
    return Copy(out.Data());
}

TEST(Cursor, OfEveryDepthKeepsItsTransparencyInAPNG) {
    TRasterBitmap image = Patchwork(21, 13, 30);
    AddAlpha(image, false);
    TRasterBitmap translucent = Patchwork(21, 13, 30);
    AddAlpha(translucent, true);
    const test::TempFolder folder;
    for (const auto& [bits, source, colors] : {std::tuple{1, &image, "2"},
                                               {4, &image, "12"},
                                               {8, &image, "100"},
                                               {32, &image, ""},
                                               {32, &translucent, ""}}) {
        SCOPED_TRACE(std::to_string(bits) + (source == &image ? " bits, clear or opaque" : " bits, translucent"));
        // ImageMagick writes a cursor as an icon; its type makes it one.
        const std::vector<std::string> options =
            *colors ? std::vector<std::string>{"-colors", colors} : std::vector<std::string>{};
        Bytes cursor = MadeByMagickWithAlpha(*source, options, "ico");
        Store<uint16_t>(&cursor[2], ico::kCursor);
        const size_t header = ico::kDirectoryHeaderSize + ico::kEntrySize;
        ASSERT_EQ(Load<uint16_t>(&cursor[header + 14]), bits);
        // Two-colour cursors are black and white.
        if (bits == 1) std::ranges::copy(HexToBytes("00000000 FFFFFF00"), &cursor[header + 40]);
        const Bytes png = SavedAsPNG(cursor);
        const Pixels judged = JudgedImage(cursor, 0, "cur");
        ASSERT_FALSE(judged.empty());
        EXPECT_NE(Opaque(judged), judged);
        EXPECT_EQ(LargestDifference(JudgedPixels("png", png), judged), 0);
        EXPECT_EQ(test::RunCommand({"pngcheck", folder.Write("cursor.png", AsText(png))}).status, 0);
    }
}

// A PNG file is an entry of a cursor as of an icon.
TEST(Cursor, ReadsAnEntryThatIsAPNGAsAnIconDoes) {
    TRasterBitmap image = Patchwork(21, 13, 30);
    AddAlpha(image, true);
    const Bytes png = MadeByMagickWithAlpha(image, {}, "png");
    const Pixels judged = JudgedPixels("png", png);
    ASSERT_FALSE(judged.empty());
    for (uint16_t type : {ico::kIcon, ico::kCursor}) {
        SCOPED_TRACE(type);
        Job job{TMemoryStream(IconFile({{{.Width = 21, .Height = 13, .Planes = 4, .BitCount = 7}, png}}, type))};
        type == ico::kIcon ? ReadICOStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask})
                           : ReadCURStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask});
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.Result(), judged);
        if (type == ico::kCursor) {
            EXPECT_EQ(std::pair(job.params.CURHotSpotX, job.params.CURHotSpotY), std::pair(4, 7));
        }
    }
}

TEST(Icon, ProbesAndBrokenFiles) {
    const Bytes valid = IconFile({{{.Width = 1, .Height = 1}, Dib({1, 1}, 24, "010203 00  00000000")}});
    const auto probe = [](ByteSpan bytes) {
        TMemoryStream stream(Copy(bytes));
        return IsICOStream(stream);
    };
    EXPECT_TRUE(probe(valid));
    EXPECT_FALSE(probe(ByteSpan(valid).first(22)));
    Bytes no_offset = valid;
    Store<uint32_t>(&no_offset[18], 0);
    EXPECT_FALSE(probe(no_offset));

    for (size_t size : {valid.size() - 4, size_t{30}, size_t{10}}) {
        Job cut{TMemoryStream(Copy(ByteSpan(valid).first(size)))};
        Read(cut);
        EXPECT_TRUE(cut.Aborted()) << size;
    }
    Job outside{TMemoryStream(Copy(valid))};
    Read(outside, 3);
    EXPECT_FALSE(outside.Aborted());
    EXPECT_TRUE(outside.bitmap.HasNoImage());

    Job full{.bitmap = Patchwork(5, 5, 3)};
    ViewStream disk({});
    const std::vector<TSize> sizes{{5, 5}};
    WriteICOStream(disk, full.bitmap, full.params, full.progress, sizes, std::vector{24});
    EXPECT_TRUE(full.Aborted());
}

}  // namespace
}  // namespace reelpost::image
