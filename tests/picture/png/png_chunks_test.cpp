#include "picture/png_chunks.h"
#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "png_files.h"

namespace reelpost::picture {
namespace {

using testing::HasSubstr;

/// The message of a failed load; empty when it succeeds.
std::string LoadError(TPNGPicture& picture, ByteSpan file) {
    TMemoryStream stream(Bytes(file.begin(), file.end()));
    try {
        picture.LoadFromStream(stream);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

std::string LoadError(ByteSpan file) {
    TPNGPicture picture;
    return LoadError(picture, file);
}

const Bytes kHeader = Header(2, 2, 8, 0);
/// Two rows of two grey pixels.
const Bytes kRows = HexToBytes("00 1020 00 3040");
const Bytes kData = Chunk("IDAT", Deflate(kRows));
const Bytes kEnd = Chunk("IEND", {});

Bytes WithBadCrc(Bytes chunk) {
    chunk.back() ^= 1;
    return chunk;
}

Bytes Cut(Bytes file, size_t count) {
    file.resize(file.size() - count);
    return file;
}

/// The image data cut into IDAT chunks of `size` bytes, the last maybe shorter.
std::vector<Bytes> SplitData(ByteSpan data, size_t size) {
    std::vector<Bytes> chunks;
    for (size_t at = 0; at < data.size(); at += size) {
        chunks.push_back(Chunk("IDAT", data.subspan(at, std::min(size, data.size() - at))));
    }
    return chunks;
}

Bytes Concatenated(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PngChunks, RefusesDamagedFilesWithTheirOwnMessages) {
    const Bytes compressed = Deflate(kRows);
    Bytes corrupt = compressed;
    corrupt[2] = 0xFF;
    const struct {
        const char* name;
        Bytes file;
        TPngMessage message;
    } kCases[] = {
        {"signature", Joined({HexToBytes("89504E470D0A1A0B"), kHeader, kData, kEnd}), kPngInvalidFileHeader},
        {"first chunk", PngFile({Chunk("gAMA", HexToBytes("0000B18F")), kHeader, kData, kEnd}), kPngIHDRNotFirst},
        {"short header", PngFile({Chunk("IHDR", HexToBytes("00000002 00000002 08 00")), kData, kEnd}), kPngInvalidIHDR},
        {"colour type 1", PngFile({Header(2, 2, 8, 1), kData, kEnd}), kPngInvalidIHDR},
        {"RGB of 4 bits", PngFile({Header(2, 2, 4, 2), kData, kEnd}), kPngInvalidIHDR},
        {"width", PngFile({Header(65536, 1, 8, 0), kData, kEnd}), kPngSizeExceeds},
        {"compression", PngFile({Chunk("IHDR", HexToBytes("00000002 00000002 08 00 01 00 00")), kData, kEnd}),
         kPngUnknownCompression},
        {"interlace", PngFile({Header(2, 2, 8, 0, 2), kData, kEnd}), kPngUnknownInterlace},
        {"critical chunk", PngFile({kHeader, Chunk("CRIT", {}), kData, kEnd}), kPngUnknownCriticalChunk},
        {"crc", PngFile({kHeader, WithBadCrc(kData), kEnd}), kPngInvalidCRC},
        {"palette of 769 bytes", PngFile({Header(2, 2, 8, 3), Chunk("PLTE", Bytes(769)), kData, kEnd}),
         kPngInvalidPalette},
        {"palette of 200 bytes", PngFile({Header(2, 2, 8, 3), Chunk("PLTE", Bytes(200)), kData, kEnd}),
         kPngInvalidPalette},
        {"alphas", PngFile({Header(2, 2, 8, 3), Chunk("tRNS", Bytes(257)), kData, kEnd}), kPngInvalidPalette},
        {"no data", PngFile({kHeader, kEnd}), kPngNoImageData},
        {"cut in a chunk", Cut(PngFile({kHeader, kData}), 6), kPngUnexpectedEnd},
        {"no end", PngFile({kHeader, kData}), kPngUnexpectedEnd},
        {"chunk longer than the file", PngFile({kHeader, HexToBytes("7F000000"), AsBytes("tEXtbody")}),
         kPngUnexpectedEnd},
        // Far more pixels than so few bytes can inflate to: refused before the image is made.
        {"huge header", PngFile({Header(65535, 65535, 8, 6), kData, kEnd}), kPngUnexpectedEnd},
        {"data broken off",
         PngFile({kHeader, Chunk("IDAT", ByteSpan(compressed).first(4)), Chunk("tEXt", AsBytes("a\0b")), kEnd}),
         kPngMissingMultipleIDAT},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.file), PngMessageText(c.message));
    }
    EXPECT_EQ(LoadError(PngFile({kHeader, Chunk("IDAT", corrupt), kEnd})),
              PngMessageText(kPngZlibError) + "data error (-3)");
}

TEST(PngChunks, KeepsTheChunksReadBeforeAFailure) {
    TPNGPicture picture;
    EXPECT_NE(LoadError(picture, PngFile({Chunk("tEXt", AsBytes("a\0b")), kHeader, kData, kEnd})), "");
    EXPECT_TRUE(picture.Empty());
    EXPECT_NE(LoadError(picture, PngFile({kHeader, Chunk("tEXt", AsBytes("a\0b")), WithBadCrc(kData), kEnd})), "");
    ASSERT_EQ(picture.ChunkList.Count(), 3u);
    EXPECT_EQ(picture.ChunkList.Item(2)->TypeCode, "IDAT");
}

TEST(PngChunks, ReadsImageDataSplitAnyway) {
    const Bytes compressed = Deflate(kRows);
    // The zlib stream ends in further IDAT chunks, after the last row: they are read with the first and not kept.
    const std::vector<Bytes> ones = SplitData(compressed, 1);
    const Bytes empty = Chunk("IDAT", {});
    const Bytes files[] = {
        PngFile({kHeader, Concatenated(ones), kEnd}),
        PngFile({kHeader, empty, kData, kEnd}),
        PngFile({kHeader, Chunk("IDAT", ByteSpan(compressed).first(5)), empty, empty,
                 Chunk("IDAT", ByteSpan(compressed).subspan(5)), kEnd}),
        PngFile({kHeader, Chunk("IDAT", ByteSpan(compressed).first(compressed.size() - 4)),
                 Chunk("IDAT", ByteSpan(compressed).last(4)), kEnd}),
    };
    for (const Bytes& file : files) {
        SCOPED_TRACE(&file - files);
        TPNGPicture picture;
        ASSERT_EQ(LoadError(picture, file), "");
        EXPECT_EQ(picture.PixelAt(1, 0), RGB(0x20, 0x20, 0x20));
        EXPECT_EQ(picture.PixelAt(1, 1), RGB(0x40, 0x40, 0x40));
        EXPECT_EQ(picture.ChunkList.Count(), 3u);
        EXPECT_EQ(LargestDifference(JudgedPixels(Saved(picture)), JudgedPixels(file)), 0);
    }
    // A CRC error in a middle chunk of many is found.
    std::vector<Bytes> broken = ones;
    broken[broken.size() / 2] = WithBadCrc(broken[broken.size() / 2]);
    EXPECT_EQ(LoadError(PngFile({kHeader, Concatenated(broken), kEnd})), PngMessageText(kPngInvalidCRC));
}

TEST(PngChunks, DropsChromaticitiesAndKeepsUnknownAncillaryChunks) {
    TPNGPicture picture;
    const Bytes unknown = Chunk("vpAg", HexToBytes("0102030405"));
    LoadPicture(picture, PngFile({kHeader, Chunk("cHRM", Bytes(32)), unknown, kData, kEnd}));
    const Bytes saved = Saved(picture);
    EXPECT_EQ(AsText(saved).find("cHRM"), std::string_view::npos);
    EXPECT_NE(AsText(saved).find(AsText(unknown)), std::string_view::npos);
}

TEST(PngChunks, WritesImageDataInChunksOfTheLimit) {
    // Noise does not compress: the data fills several chunks.
    Bytes rows;
    uint32_t seed = 1;
    for (int y = 0; y < 300; ++y) {
        rows.push_back(0);
        for (int i = 0; i < 900; ++i) rows.push_back((seed = seed * 1103515245 + 12345) >> 16);
    }
    TPNGPicture picture;
    LoadPicture(picture, PngFile({Header(300, 300, 8, 2), Chunk("IDAT", Deflate(rows)), kEnd}));
    picture.SetIdatChunkLimit(100);
    EXPECT_EQ(picture.IdatChunkLimit(), 65535);
    const Bytes saved = Saved(picture);
    std::vector<uint32_t> lengths;
    for (size_t at = 8; at + 8 <= saved.size();) {
        const uint32_t length = Load<uint32_t>(saved.data() + at, std::endian::big);
        if (AsText(saved).substr(at + 4, 4) == "IDAT") lengths.push_back(length);
        at += 12 + length;
    }
    ASSERT_GE(lengths.size(), 4u);
    for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 65535u);
    EXPECT_LT(lengths.back(), 65535u);
    EXPECT_THAT(PngcheckSays(saved), HasSubstr("No errors detected"));
}

TEST(PngChunks, TakesAColourKeyOnlyFromAClearEntryOrFromWholeSamples) {
    const Bytes palette = Chunk("PLTE", HexToBytes("000000 FF0000 00FF00"));
    const Bytes indexes = Chunk("IDAT", Deflate(HexToBytes("00 0001 00 0200")));
    const Bytes rgb = Chunk("IDAT", Deflate(HexToBytes("00 000000 FF0000 00 000000 FF0000")));
    const struct {
        int color_type;
        const char* transparency;
        TTransparencyKind kind;
    } kCases[] = {
        {3, "FFFF", tkAlpha},       {3, "FF00", tkColorKey}, {3, "FF80", tkAlpha}, {3, "00FF80", tkAlpha},
        {3, "00", tkColorKey},      {0, "0010", tkColorKey}, {0, "00", tkOpaque},  {2, "00FF 0000 0000", tkColorKey},
        {2, "00FF 0000", tkOpaque},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.color_type << " " << c.transparency);
        const Bytes transparency = Chunk("tRNS", HexToBytes(c.transparency));
        TPNGPicture picture;
        if (c.color_type == 3) {
            LoadPicture(picture, PngFile({Header(2, 2, 8, 3), palette, transparency, indexes, kEnd}));
        } else {
            LoadPicture(picture,
                        PngFile({Header(2, 2, 8, c.color_type), transparency, c.color_type == 2 ? rgb : kData, kEnd}));
        }
        EXPECT_EQ(picture.TransparencyKind(), c.kind);
    }
}

TEST(PngChunks, WritesAnEmptyCompressedTextAsABlank) {
    TPNGPicture picture;
    LoadPicture(picture, PngFile({kHeader, kData, kEnd}));
    auto text = std::make_unique<TChunkzTXt>(picture);
    text->Keyword = "Title";
    picture.ChunkList.SetCount(2);
    picture.ChunkList.Add(std::move(text));
    picture.ChunkList.Add(CreateChunkForType(picture, "IEND"));
    TPNGPicture again;
    LoadPicture(again, Saved(picture));
    const auto* found = again.ChunkList.FindChunk<TChunkzTXt>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Keyword, "Title");
    EXPECT_EQ(found->TextValue, " ");
}

TEST(PngChunks, WritesBackChunksWhoseFieldsCouldNotBeRead) {
    // A text that does not inflate, and a time of the wrong size, keep their bytes.
    const Bytes text = Chunk("zTXt", AsBytes(std::string_view("Key\0\0garbage", 12)));
    const Bytes time = Chunk("tIME", HexToBytes("07E4 01 02"));
    TPNGPicture picture;
    LoadPicture(picture, PngFile({kHeader, text, time, kData, kEnd}));
    TPNGPicture copy;
    copy.Assign(picture);
    for (const Bytes& saved : {Saved(picture), Saved(copy)}) {
        EXPECT_NE(AsText(saved).find(AsText(text)), std::string_view::npos);
        EXPECT_NE(AsText(saved).find(AsText(time)), std::string_view::npos);
    }
}

}  // namespace
}  // namespace reelpost::picture
