#include <zlib.h>

#include <random>

#include "picture/png_chunks.h"
#include "picture/png_header_chunk.h"
#include "png_files.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::picture {
namespace {

using testing::HasSubstr;

struct Kind {
    int color_type, depth;
};
constexpr Kind kKinds[] = {
    {0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
    {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16},
};

/// Noise over the image, written row by row without filters by zlib alone, with a palette where one is needed. Grey
/// and RGB images that are `keyed` have a colour key that the first pixel holds.
Bytes NoiseFile(Kind kind, uint32_t width, uint32_t height, std::initializer_list<ByteSpan> extra = {},
                bool keyed = false) {
    std::minstd_rand random(kind.color_type * 100 + kind.depth);
    const size_t row_bytes = TPNGPicture::RowBytesFor(width, kind.color_type, kind.depth);
    Bytes rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (size_t i = 0; i < row_bytes; ++i) rows.push_back(random() % 256);
    }
    Bytes palette;
    for (int i = 0; i < 3 << kind.depth; ++i) palette.push_back(random() % 256);
    Bytes file = PngFile({Header(width, height, kind.depth, kind.color_type)});
    for (ByteSpan chunk : extra) file = Joined({file, chunk});
    if (kind.color_type == 3) file = Joined({file, Chunk("PLTE", palette)});
    // Some entries of a palette more or less transparent.
    if (kind.color_type == 3) file = Joined({file, Chunk("tRNS", ByteSpan(palette).first((1 << kind.depth) / 2 + 1))});
    if (keyed && (kind.color_type == 0 || kind.color_type == 2)) {
        Bytes key;
        for (int channel = 0; channel < (kind.color_type == 0 ? 1 : 3); ++channel) {
            const uint8_t* sample = &rows[1 + channel * kind.depth / 8];
            const int value = kind.depth == 16  ? Load<uint16_t>(sample, std::endian::big)
                              : kind.depth == 8 ? *sample
                                                : *sample >> (8 - kind.depth);
            key.insert(key.end(), {uint8_t(value >> 8), uint8_t(value)});
        }
        file = Joined({file, Chunk("tRNS", key)});
    }
    return Joined({file, Chunk("IDAT", Deflate(rows)), Chunk("IEND", {})});
}

const TFilters kFilterSets[] = {{pfNone},    {pfSub},   {pfUp},
                                {pfAverage}, {pfPaeth}, {pfNone, pfSub, pfUp, pfAverage, pfPaeth}};

TEST(PngRoundTrip, EveryColourTypeDepthFilterAndInterlacingReadsTheSameInImageMagick) {
    int index = 0;
    for (Kind kind : kKinds) {
        const Bytes source = NoiseFile(kind, 13, 11);
        const Rgba judged = JudgedPixels(source);
        ASSERT_FALSE(judged.empty());
        for (int interlace : {0, 1}) {
            const TFilters filters = kFilterSets[index++ % std::size(kFilterSets)];
            SCOPED_TRACE(testing::Message() << "type " << kind.color_type << " depth " << kind.depth << " interlace "
                                            << interlace << " filters " << int(filters.Bits()));
            TPNGPicture picture;
            LoadPicture(picture, source);
            picture.InterlaceKind = interlace;
            picture.FilterSet = filters;
            const Bytes saved = Saved(picture);
            const std::string check = PngcheckSays(saved);
            EXPECT_THAT(check, HasSubstr("No errors detected")) << check;
            EXPECT_THAT(check, HasSubstr(interlace ? ", interlaced" : "non-interlaced"));
            EXPECT_EQ(LargestDifference(JudgedPixels(saved), judged), 0);
        }
    }
}

TEST(PngRoundTrip, GivesBackEverySampleItReadWhereNothingChanged) {
    Bytes gamma(4);
    // A gamma of 1 makes the picture show levels that several samples share.
    Store<uint32_t>(gamma.data(), 100000, std::endian::big);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(testing::Message() << "type " << kind.color_type << " depth " << kind.depth);
        const Bytes source = NoiseFile(kind, 40, 9, {Chunk("gAMA", gamma)}, /*keyed=*/true);
        const Bytes judged = JudgedSamples(source);
        ASSERT_FALSE(judged.empty());
        // Saved with interlacing, loaded again, and saved without it.
        TPNGPicture picture;
        LoadPicture(picture, source);
        picture.InterlaceKind = 1;
        TPNGPicture interlaced;
        LoadPicture(interlaced, Saved(picture));
        interlaced.InterlaceKind = 0;
        const Bytes saved = Saved(interlaced);
        EXPECT_THAT(PngcheckSays(saved), HasSubstr("No errors detected"));
        EXPECT_TRUE(JudgedSamples(saved) == judged);
    }
}

TEST(PngRoundTrip, LeavesOutJustThePixelsThatHoldTheKey) {
    const struct {
        const char* name;
        Bytes file;
        const char* shown;
    } kCases[] = {
        // Grey samples of 16 bits whose high bytes are the key's; only the low byte tells them apart.
        {"16-bit grey",
         PngFile({Header(4, 2, 16, 0), Chunk("tRNS", HexToBytes("00FF")),
                  Chunk("IDAT", Deflate(HexToBytes("00 00FF 1234 FF00 00FF  00 0000 FFFF 00FF 8000"))),
                  Chunk("IEND", {})}),
         "01101101"},
        // With a gamma of 1, FB and F9 show the level of the key's FA.
        {"gamma",
         PngFile({Header(4, 1, 8, 2), Chunk("gAMA", HexToBytes("000186A0")), Chunk("tRNS", HexToBytes("00FA00FA00FA")),
                  Chunk("IDAT", Deflate(HexToBytes("00 FAFAFA FBFBFB F9F9F9 000000"))), Chunk("IEND", {})}),
         "0111"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TPNGPicture picture;
        LoadPicture(picture, c.file);
        const Bytes saved = Saved(picture);
        EXPECT_THAT(PngcheckSays(saved), HasSubstr("No errors detected"));
        const Bytes judged = JudgedSamples(saved);
        std::string shown;
        for (size_t i = 6; i < judged.size(); i += 8) shown += judged[i] == 0 ? '0' : '1';
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(judged == JudgedSamples(c.file));
        // The picture draws them so too.
        std::string drawn;
        const Rgba pixels = PixelsOf(picture);
        for (size_t i = 3; i < pixels.size(); i += 4) drawn += pixels[i] == 0 ? '0' : '1';
        EXPECT_EQ(drawn, c.shown);
    }
}

TEST(PngRoundTrip, WritesEveryRowWithTheOnlyFilterAllowed) {
    for (TFilter filter : {pfNone, pfSub, pfUp, pfAverage, pfPaeth}) {
        TPNGPicture picture;
        LoadPicture(picture, NoiseFile({2, 8}, 40, 9));
        picture.FilterSet = {filter};
        const Bytes saved = Saved(picture);
        const test::TempFolder folder;
        const std::string rows = test::OutputOf({"pngcheck", "-vv", folder.Write("a.png", AsText(saved))});
        std::string filters;
        for (int i = 0; i < 9; ++i) filters += " " + std::to_string(int(filter));
        EXPECT_THAT(rows,
                    HasSubstr("row filters (0 none, 1 sub, 2 up, 3 avg, 4 paeth):\n     " + filters + " (9 out of 9)"));
    }
}

/// The filter types of the rows of a file, as pngcheck reports them.
std::string RowFilters(ByteSpan file) {
    const test::TempFolder folder;
    const std::string report = test::OutputOf({"pngcheck", "-vv", folder.Write("a.png", AsText(file))});
    const std::string_view heading = "row filters (0 none, 1 sub, 2 up, 3 avg, 4 paeth):\n     ";
    const size_t at = report.find(heading);
    if (at == std::string::npos) return report;
    const size_t from = report.find_first_not_of(' ', at + heading.size());
    return report.substr(from, report.find(" (", from) - from);
}

TEST(PngRoundTrip, ChoosesTheFilterWhoseBytesRepeatMostAndTheLowerOfTwoEqual) {
    // Nine equal rows of 40 pixels: a flat grey, and a ramp that rises by one a pixel.
    std::string flat, ramp;
    for (int y = 0; y < 9; ++y) {
        flat += "00" + std::string(240, '8');
        ramp += "00";
        for (int x = 0; x < 40; ++x) {
            const char byte[3] = {"0123456789ABCDEF"[x / 16], "0123456789ABCDEF"[x % 16], 0};
            ramp += std::string(byte) + byte + byte;
        }
    }
    const struct {
        const std::string& rows;
        const char* filters;
    } kCases[] = {
        // None ties with every other filter at best, and stays.
        {flat, "0 0 0 0 0 0 0 0 0"},
        // The first row repeats best after Sub (Paeth, with nothing above, ties with it); the others after Up,
        // which ties with Paeth.
        {ramp, "1 2 2 2 2 2 2 2 2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.filters);
        TPNGPicture picture;
        LoadPicture(picture,
                    PngFile({Header(40, 9, 8, 2), Chunk("IDAT", Deflate(HexToBytes(c.rows))), Chunk("IEND", {})}));
        picture.FilterSet = {pfNone, pfSub, pfUp, pfAverage, pfPaeth};
        EXPECT_EQ(RowFilters(Saved(picture)), c.filters);
    }
}

TEST(PngRoundTrip, KeepsPrivateChunksLongTextsAndASuggestedPalette) {
    std::minstd_rand random(7);
    std::string text;
    for (int i = 0; i < 3000; ++i) text += char('a' + random() % 26);
    const Bytes private_chunk = Chunk("prIv", AsBytes("private bytes\0\1\2"));
    const Bytes suggested = Chunk("PLTE", HexToBytes("102030 405060 708090"));
    const Bytes ztxt = Chunk("zTXt", Joined({AsBytes("Comment"), Bytes{0, 0}, Deflate(AsBytes(text))}));
    TPNGPicture picture;
    LoadPicture(picture, NoiseFile({2, 8}, 5, 5, {suggested, private_chunk, ztxt}));
    ASSERT_EQ(picture.ChunkList.FindChunk<TChunkzTXt>()->TextValue, text);

    const Bytes saved = Saved(picture);
    const std::string_view bytes = AsText(saved);
    EXPECT_NE(bytes.find(AsText(private_chunk)), std::string_view::npos);
    EXPECT_NE(bytes.find(AsText(suggested)), std::string_view::npos);
    EXPECT_THAT(PngcheckSays(saved), HasSubstr("No errors detected"));
    // The saved text inflates, by zlib alone, to the whole of the original.
    const size_t at = bytes.find("zTXtComment");
    ASSERT_NE(at, std::string_view::npos);
    const uint32_t length = Load<uint32_t>(saved.data() + at - 4, std::endian::big);
    const ByteSpan compressed = ByteSpan(saved).subspan(at + 4 + 9, length - 9);
    EXPECT_GT(compressed.size(), 256u);
    uLongf size = text.size() + 1;
    Bytes inflated(size);
    ASSERT_EQ(uncompress(inflated.data(), &size, compressed.data(), compressed.size()), Z_OK);
    EXPECT_EQ(AsText(ByteSpan(inflated).first(size)), text);
    TPNGPicture again;
    LoadPicture(again, saved);
    EXPECT_EQ(again.ChunkList.FindChunk<TChunkzTXt>()->TextValue, text);
}

TEST(PngRoundTrip, WritesTwoBitGreyAsFourBitsWithItsKey) {
    // One row: 0, 1, 2, 3; the key is level 3.
    const Bytes file = PngFile({Header(4, 1, 2, 0), Chunk("tRNS", HexToBytes("0003")),
                                Chunk("IDAT", Deflate(HexToBytes("00 1B"))), Chunk("IEND", {})});
    TPNGPicture picture;
    LoadPicture(picture, file);
    EXPECT_EQ(picture.PixelAt(3, 0), clWhite);
    const Bytes saved = Saved(picture);
    EXPECT_THAT(PngcheckSays(saved), HasSubstr("4-bit grayscale"));
    EXPECT_THAT(PngcheckSays(saved), HasSubstr("gray = 0x000f"));
    EXPECT_EQ(LargestDifference(JudgedPixels(saved), JudgedPixels(file)), 0);
}

TEST(PngRoundTrip, WritesEditedSixteenBitSamplesAsTheirHighByteTwice) {
    // Grey with alpha: the edited pixel takes its new level twice, and stays opaque; the other keeps its samples.
    TPNGPicture grey;
    LoadPicture(grey, PngFile({Header(2, 1, 16, 4), Chunk("IDAT", Deflate(HexToBytes("00 ABCD FFFF 1234 8001"))),
                               Chunk("IEND", {})}));
    grey.SetPixelAt(0, 0, RGB(0x56, 0x56, 0x56));
    const test::TempFolder folder;
    EXPECT_EQ(test::OutputOf({"convert-im6", folder.Write("a.png", AsText(Saved(grey))).string(), "-depth", "16",
                              "-endian", "MSB", "graya:-"}),
              "\x56\x56\xFF\xFF\x12\x34\x80\x01");

    TPNGPicture keyed;
    LoadPicture(keyed,
                PngFile({Header(2, 1, 16, 2), Chunk("tRNS", HexToBytes("1234 5678 9ABC")),
                         Chunk("IDAT", Deflate(HexToBytes("00 123456789ABC 000000000000"))), Chunk("IEND", {})}));
    const Rgba pixels = JudgedPixels(Saved(keyed));
    ASSERT_EQ(pixels.size(), 8u);
    EXPECT_EQ(pixels[3], 0);
    EXPECT_EQ(pixels[7], 255);
}

TEST(PngRoundTrip, ANewKeyLeavesOutThePixelsThatShowItsLevel) {
    // Sixteen-bit grey: the first two pixels show the level 40 that the new key gives, the last does not.
    TPNGPicture picture;
    LoadPicture(picture, PngFile({Header(3, 1, 16, 0), Chunk("tRNS", HexToBytes("0000")),
                                  Chunk("IDAT", Deflate(HexToBytes("00 40AB 4040 1234"))), Chunk("IEND", {})}));
    picture.ChunkList.FindChunk<TChunktRNS>()->SetTransparentColour(RGB(0x40, 0x40, 0x40));
    const auto alphas = [](const Rgba& pixels) {
        std::string shown;
        for (size_t i = 3; i < pixels.size(); i += 4) shown += pixels[i] == 0 ? '0' : '1';
        return shown;
    };
    EXPECT_EQ(alphas(PixelsOf(picture)), "001");
    const Bytes saved = Saved(picture);
    EXPECT_THAT(PngcheckSays(saved), HasSubstr("No errors detected"));
    EXPECT_EQ(alphas(JudgedPixels(saved)), "001");
}

}  // namespace
}  // namespace reelpost::picture
