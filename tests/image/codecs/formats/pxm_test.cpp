#include "image/codecs/pxm/pxm.h"

#include "made_by_others.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {
namespace {

std::unique_ptr<Job> Read(std::string_view file, bool native = false) {
    auto job = std::make_unique<Job>(TMemoryStream(Joined({AsBytes(file)})));
    job->params.NativePixelFormat = native;
    ReadPXMStream(job->stream, job->bitmap, job->params, job->progress);
    return job;
}

std::unique_ptr<Job> Written(const TRasterBitmap& image, int bits, int samples,
                             std::vector<std::string> comments = {}) {
    auto job = std::make_unique<Job>();
    job->bitmap.Assign(image);
    job->params.BitsPerSample = bits;
    job->params.SamplesPerPixel = samples;
    job->params.PXMComments = std::move(comments);
    WritePXMStream(job->stream, job->bitmap, job->params, job->progress);
    return job;
}

TEST(Pxm, ReadsEveryKindThatImageMagickWritesAsItDoes) {
    const TRasterBitmap image = Patchwork(37, 9, 11);
    struct Case {
        std::string format;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"pbm", {"-compress", "none"}}, {"pbm", {}},
        {"pgm", {"-compress", "none"}}, {"pgm", {}},
        {"pgm", {"-depth", "4"}},       {"pgm", {"-depth", "16"}},
        {"ppm", {"-compress", "none"}}, {"ppm", {}},
        {"ppm", {"-depth", "4"}},       {"ppm", {"-depth", "10"}},
        {"ppm", {"-depth", "16"}},      {"ppm", {"-compress", "none", "-depth", "16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " " + (c.options.empty() ? "" : c.options.back()));
        const Bytes file = MadeByMagick(image, c.options, c.format);
        Job job{TMemoryStream(Bytes(file))};
        EXPECT_TRUE(IsPXMStream(job.stream));
        EXPECT_EQ(job.stream.Position(), 0);
        ReadPXMStream(job.stream, job.bitmap, job.params, job.progress);
        EXPECT_FALSE(job.Aborted());
        // Text ends with a line break that belongs to no sample.
        EXPECT_THAT(AsText(job.stream.Data()).substr(job.stream.Position()), testing::MatchesRegex("\\s*"));
        // ImageMagick rounds where we truncate.
        EXPECT_LE(LargestDifference(job.Result(), JudgedPixels("pnm", file)), 1);
    }
}

TEST(Pxm, WritesWhatImageMagickReadsBack) {
    const TRasterBitmap image = Patchwork(29, 7, 13);
    TRasterBitmap wide;
    wide.Assign(image);
    wide.ChangePixelFormat(raRGB48);
    struct Case {
        const TRasterBitmap& image;
        int bits, samples;
        std::string_view magic;
    };
    const Case cases[] = {
        {image, 1, 1, "P4"}, {image, 8, 1, "P5"}, {image, 8, 3, "P6"}, {image, 16, 3, "P6"}, {wide, 8, 3, "P6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " x " << c.samples << ", format " << int{c.image.PixelFormat()});
        const auto job_owner = Written(c.image, c.bits, c.samples);
        Job& job = *job_owner;
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(AsText(job.stream.Data()).substr(0, 2), c.magic);
        // Whatever was dropped on the way, we and ImageMagick see the same.
        Job back{TMemoryStream(Bytes(job.stream.Data().begin(), job.stream.Data().end()))};
        ReadPXMStream(back.stream, back.bitmap, back.params, back.progress);
        EXPECT_FALSE(back.Aborted());
        EXPECT_EQ(back.Result(), JudgedPixels("pnm", job.stream.Data()));
        if (c.bits > 1 && c.samples == 3) {
            EXPECT_EQ(back.Result(), PixelsOf(image));
        }
        EXPECT_EQ(job.bitmap.PixelFormat(), c.image.PixelFormat());
    }
}

TEST(Pxm, TextBitmapsNeedNoSeparatorsAndZeroIsWhite) {
    const auto job_owner = Read("P1 2 2 0110");
    Job& job = *job_owner;
    EXPECT_FALSE(job.Aborted());
    ASSERT_EQ(job.bitmap.PixelFormat(), ra1g);
    EXPECT_EQ(job.bitmap.RowPointer(0)[0] & 0xC0, 0x80);
    EXPECT_EQ(job.bitmap.RowPointer(1)[0] & 0xC0, 0x40);
}

TEST(Pxm, CommentsAreKeptTrimmedAndWrittenBeforeTheSize) {
    const auto job_owner = Read("P2\n#   made by hand  \r\n2 2 # second\n 255\n0 1 2 3\n");
    Job& job = *job_owner;
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.params.PXMComments, (std::vector<std::string>{"made by hand", "second"}));
    const auto written_owner = Written(job.bitmap, 8, 1, {"made by hand"});
    Job& written = *written_owner;
    EXPECT_EQ(AsText(written.stream.Data()), std::string("P5 \n# made by hand\n2 2 255\n\0\1\2\3", 31));
}

TEST(Pxm, SamplesScaleByTheMaximum) {
    const auto grey_owner = Read(std::string("P5 2 1 15 \x0F\x07", 13));
    Job& grey = *grey_owner;
    EXPECT_EQ(grey.bitmap.GetPixelRGB(0, 0), kWhite);
    EXPECT_EQ(grey.bitmap.GetPixelRGB(1, 0), MakeGray(119));
    const auto color_owner = Read(std::string("P6 1 1 15 \x0F\x07\x00", 13));
    Job& color = *color_owner;
    EXPECT_EQ(color.bitmap.GetPixelRGB(0, 0), MakeRGB(255, 119, 0));
    const auto deep_owner = Read(std::string("P6 1 1 1023 \x03\xFF\x01\xFF\x00\x00", 18));
    Job& deep = *deep_owner;
    EXPECT_EQ(deep.bitmap.GetPixelRGB(0, 0), MakeRGB(255, 127, 0));
}

TEST(Pxm, SixteenBitSamplesKeepTheirHighByteUnlessTheFormatIsNative) {
    const std::string file("P6 1 1 65535 \x12\x34\x00\x01\xFF\xFF", 19);
    const auto narrow_owner = Read(file);
    Job& narrow = *narrow_owner;
    EXPECT_EQ(narrow.bitmap.PixelFormat(), ra24RGB);
    EXPECT_EQ(narrow.bitmap.GetPixelRGB(0, 0), MakeRGB(18, 0, 255));
    const auto native_owner = Read(file, /*native=*/true);
    Job& native = *native_owner;
    EXPECT_EQ(native.bitmap.PixelFormat(), raRGB48);
    EXPECT_EQ(native.bitmap.GetPixelRGB48(0, 0), (TRGB48{4660, 1, 65535}));
    EXPECT_EQ(native.params.BitsPerSample, 16);
}

TEST(Pxm, ProbesTheMagicAndTheSize) {
    const auto probe = [](std::string_view text) {
        TMemoryStream stream(Joined({AsBytes(text)}));
        return IsPXMStream(stream);
    };
    EXPECT_FALSE(probe("P7 10 10"));
    EXPECT_TRUE(probe("P4\n# a comment\n10 10"));
    EXPECT_FALSE(probe("P5 10 0 255"));
    EXPECT_FALSE(probe("P5 ten 10 255"));
    EXPECT_FALSE(probe(""));
}

TEST(Pxm, BitmapRowsTakeWholeBytes) {
    const auto job_owner = Read(std::string("P4 10 2\n\xFF\xC0\x00\x00", 12));
    Job& job = *job_owner;
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.stream.Remaining(), 0);
    EXPECT_EQ(job.bitmap.GetPixelByte(0, 0), 0);
    EXPECT_EQ(job.bitmap.RowPointer(0)[1] & 0xC0, 0);
    EXPECT_EQ(job.bitmap.GetPixelByte(0, 1), 0xFF);
}

TEST(Pxm, BadHeadersAndMissingPixelsAbort) {
    for (std::string_view file : {"P6 2 2 70000 ", "P3 2 2 0 1 1 1", "P9 2 2 255 ", "P5 -2 2 255 ", "P5 2"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(Read(file)->Aborted());
    }
    // Pixels that the file cannot hold are refused before they are allocated.
    const auto cut_owner = Read(std::string("P5 2 2 255 \x10\x20\x30", 14));
    Job& cut = *cut_owner;
    EXPECT_TRUE(cut.Aborted());
    EXPECT_TRUE(cut.bitmap.HasNoImage());
    EXPECT_EQ(cut.params.ReadRefusal, rrTooLargeForFile);
    EXPECT_TRUE(Read("P2 2 2 255 1 2 3")->Aborted());
    EXPECT_TRUE(Read("P1 2 2 011")->Aborted());
}

TEST(Pxm, ReportsAShortWriteAndALayoutThatFitsNothing) {
    Job full{.bitmap = Patchwork(5, 5, 3)};
    ViewStream disk({});
    WritePXMStream(disk, full.bitmap, full.params, full.progress);
    EXPECT_TRUE(full.Aborted());
    EXPECT_TRUE(Written(Patchwork(5, 5, 3, ra8p), 4, 1)->Aborted());
}

}  // namespace
}  // namespace reelpost::image
