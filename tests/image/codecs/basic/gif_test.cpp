#include "image/codecs/gif/gif.h"

#include "image/codecs/gif/gif_format.h"
#include "image/codecs/gif/gif_lzw.h"
#include "pictures.h"
#include "support/command.h"
#include "support/gif_of_code_size.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

void Write(Job& job) { WriteGIFStream(job.stream, job.bitmap, job.params, job.progress); }
int Read(Job& job) { return ReadGIFStream(job.stream, job.bitmap, job.params, job.progress, false, &job.mask); }

TEST(Gif, ImageMagickAndWeReadEveryDepth) {
    for (int bits = 1; bits <= 8; ++bits) {
        for (bool extras : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits " << extras);
            // The largest fills the code table and the output buffer several times.
            const int height = bits == 8 ? 501 : 2 * bits - 1;
            Job job{.bitmap = bits == 1 ? Patchwork(9, 9, 50, ra1g) : Patchwork(401, height, (1 << bits) - 1)};
            if (extras) AddAlpha(job.bitmap, false);
            job.params.GIFInterlaced = extras;
            job.params.BitsPerSample = bits;
            Write(job);
            EXPECT_EQ(LargestDifference(JudgedPixels("gif", job.stream.Data()), job.Result()), 0);

            Job back{TMemoryStream(job.stream.Take())};
            Read(back);
            EXPECT_FALSE(back.Aborted());
            EXPECT_EQ(back.mask.has_value(), extras);
            EXPECT_EQ(LargestDifference(back.Result(), job.Result()), 0);
        }
    }
}

TEST(Gif, LeavesOutWhatIsLessThanHalfOpaque) {
    Job job{.bitmap = Patchwork(40, 9, 50)};
    AddAlpha(job.bitmap, /*partial=*/true);
    Write(job);
    EXPECT_TRUE(job.params.GIFTransparent);
    Pixels expected = job.Result();
    for (size_t i = 3; i < expected.size(); i += 4) expected[i] = expected[i] < 128 ? 0 : 255;
    EXPECT_EQ(LargestDifference(JudgedPixels("gif", job.stream.Data()), expected), 0);
}

TEST(Gif, KeepsAllTheColorsOfAnOpaqueImageWithAnAlphaChannel) {
    // A transparent colour left from the file that was read must not clear pixels that the alpha shows.
    for (const bool left_over : {false, true}) {
        Job job{.bitmap = Patchwork(64, 12, 256)};
        job.bitmap.GetAlphaChannel()->FillWithValue(255);
        job.params.GIFTransparent = left_over;
        job.params.GIFTransparentColor = job.bitmap.Row<TRGB>(0)[0];
        Write(job);
        EXPECT_FALSE(job.params.GIFTransparent) << left_over;
        EXPECT_EQ(LargestDifference(JudgedPixels("gif", job.stream.Data()), job.Result()), 0) << left_over;
    }
}

TEST(Gif, ReadsImagesOfOneLongRowOrColumn) {
    // ImageMagick refuses sides this long; giflib judges.
    const test::TempFolder folder;
    for (const TSize size : {TSize{65535, 1}, TSize{1, 65535}}) {
        Job job{.bitmap = Patchwork(size.Width, size.Height, 60)};
        Write(job);
        const std::string rgb = test::OutputOf({"gif2rgb", "-1", folder.Write("long.gif", AsText(job.stream.Data()))});
        Bytes colors = job.Result();
        std::erase_if(colors, [i = 0](uint8_t) mutable { return ++i % 4 == 0; });
        EXPECT_EQ(Joined({AsBytes(rgb)}), colors);

        Job back{TMemoryStream(job.stream.Take())};
        Read(back);
        EXPECT_FALSE(back.Aborted()) << size.Width;
        EXPECT_EQ(back.Result(), job.Result()) << size.Width;
    }
}

TEST(Gif, MapsIndexesThatDoNotFitTheTable) {
    for (auto [bits, index] : {std::pair{2, 200}, {8, 255}}) {
        Job job{.bitmap = Patchwork(8, 8, 2, ra8p)};
        job.bitmap.SetPaletteEntry(index, MakeRGB(1, 200, 3));
        job.bitmap.SetPixelByte(1, 0, index);
        AddAlpha(job.bitmap, false);
        job.params.BitsPerSample = bits;
        Write(job);
        EXPECT_EQ(LargestDifference(JudgedPixels("gif", job.stream.Data()), job.Result()), 0);
    }
}

TEST(Gif, KeepsPlacementTimingAndComments) {
    Job job{.bitmap = Patchwork(5, 4, 3)};
    job.params.GIFXPos = 10;
    job.params.GIFYPos = 20;
    job.params.GIFDelayTime = 300;
    job.params.GIFDisposalMethod = 3;
    job.params.GIFComments = {"one", "", std::string(256, 'x')};
    Write(job);
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%g %T %D", "gif:-"}, AsText(job.stream.Data())),
              "15x24+10+20 300 Previous");
    Job back{TMemoryStream(job.stream.Take())};
    Read(back);
    const TIOParamsVals& p = back.params;
    EXPECT_EQ(std::tuple(p.GIFXPos, p.GIFScreenHeight, p.GIFDelayTime, p.GIFDisposalMethod),
              std::tuple(10, 24, 300, 3));
    EXPECT_THAT(p.GIFComments, testing::ElementsAre("one", std::string(255, 'x'), "x"));
}

TEST(Gif, PicksAFrameAndCountsThemAll) {
    const std::string file = test::OutputOf({"convert-im6", "-size", "3x2", "-delay", "1", "xc:red", "-delay", "2",
                                             "xc:blue", "-delay", "3", "xc:lime", "gif:-"});
    Job job{TMemoryStream(Joined({AsBytes(file)}))};
    job.params.SetImageIndex(1);
    EXPECT_EQ(Read(job), 3);
    EXPECT_EQ(job.params.ImageCount, 3);
    EXPECT_EQ(job.params.GIFDelayTime, 2);
    EXPECT_EQ(job.bitmap.GetPixelAsRGB(2, 1), MakeRGB(0, 0, 255));
}

TEST(Gif, GoesOnWithAFullCodeTable) {
    // Nothing but literals, without any clear code.
    Bytes pixels(5000), packed, data{8};
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        bits |= (pixels[i] = i * 7) << count;
        for (count += std::min<int>(std::bit_width(257 + i), 12); count >= 8; count -= 8, bits >>= 8)
            packed.push_back(bits);
    }
    packed.push_back(bits);
    gif::AppendSubBlocks(data, packed);
    ViewStream stream(data);
    Bytes decoded(pixels.size());
    EXPECT_EQ(ReadGIFImageData(stream, 50, 100, false, decoded.data()), GIFDataState::kComplete);
    EXPECT_EQ(decoded, pixels);
}

TEST(Gif, DecodesWithTheCodeSizeTheFileGivesUpToTwelveBitCodes) {
    std::vector<uint8_t> indexes(150 * 90);
    Pixels expected;
    for (size_t i = 0; i < indexes.size(); ++i) {
        indexes[i] = i / 7 + i * i % 3;
        const auto [red, green, blue] = test::GifTableColor(indexes[i]);
        expected.insert(expected.end(), {red, green, blue, 255});
    }
    for (int code_size : {8, 9, 10, 11, 12}) {
        SCOPED_TRACE(code_size);
        const std::string file = test::GifOfCodeSize(code_size, 150, 90, indexes);
        const ByteSpan bytes = AsBytes(file);
        Job job{TMemoryStream(Bytes(bytes.begin(), bytes.end()))};
        Read(job);
        EXPECT_EQ(job.Aborted(), code_size == 12);
        if (code_size == 12) continue;
        EXPECT_EQ(JudgedPixels("gif", bytes), expected);
        EXPECT_EQ(job.Result(), expected);
    }
}

TEST(Gif, RefusesALiteralBeyondAnyColorTable) {
    for (uint64_t second : {254, 256}) {
        // Nine-bit codes, which are ten bits wide at first: clear, two literals, end.
        uint64_t bits = 0;
        for (uint64_t code : {512ul, 255ul, second, 513ul}) bits = bits >> 10 | code << 30;
        Bytes packed(5), data{9};
        for (size_t i = 0; i < packed.size(); ++i) packed[i] = bits >> 8 * i;
        gif::AppendSubBlocks(data, packed);
        data.push_back(0);
        ViewStream stream(data);
        Bytes decoded(2);
        const GIFDataState state = ReadGIFImageData(stream, 1, 2, false, decoded.data());
        EXPECT_EQ(state, second < 256 ? GIFDataState::kComplete : GIFDataState::kDamaged);
        EXPECT_EQ(stream.Position(), second < 256 ? data.size() : 0);
        if (second < 256) {
            EXPECT_EQ(decoded, (Bytes{255, 254}));
        }
    }
}

TEST(Gif, UsesCodersThatAreInstalled) {
    Job job{.bitmap = Patchwork(20, 11, 9)};
    job.params.GIFInterlaced = true;
    job.params.GIFLZWCompressor = [](TStream& out, auto... rest) { GIFLZWCompress(out, rest...); };
    Write(job);
    EXPECT_EQ(JudgedPixels("gif", job.stream.Data()), job.Result());

    Job back{job.stream, Patchwork(2, 2, 2)};
    back.stream.SetPosition(0);
    back.params.GIFLZWDecompressor = [](TStream&, int, int, bool, uint8_t*) {};
    Read(back);
    EXPECT_TRUE(back.Aborted());
    EXPECT_EQ(back.bitmap.Width(), 2);
}

TEST(Gif, AFailedSaveLeavesTheOldFile) {
    const test::TempFolder folder;
    const Path path = folder.Write("a.gif", "old");
    Job too_wide{.bitmap = TRasterBitmap(65536, 1, ra1g)}, fine{.bitmap = Patchwork(3, 3, 3)};
    WriteGIFFile(path, too_wide.bitmap, too_wide.params, too_wide.progress);
    EXPECT_TRUE(too_wide.Aborted());
    EXPECT_EQ(folder.Read("a.gif"), "old");
    WriteGIFFile(path, fine.bitmap, fine.params, fine.progress);
    EXPECT_EQ(JudgedPixels("gif", ReadFile(path)), fine.Result());
}

}  // namespace
}  // namespace reelpost::image
