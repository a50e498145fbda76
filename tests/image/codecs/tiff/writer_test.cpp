#include <cstring>

#include "image/codecs/tiff/pack_bits.h"
#include "image/codecs/tiff/tiff_directory.h"
#include "image/core/pixels/bits.h"
#include "image/io/image_io.h"
#include "support/file_size_limit.h"
#include "tiff_jobs.h"

namespace reelpost::image {
namespace {

void ExpectBothRead(const TiffJob& job, const Pixels& expected, int tolerance = 0) {
    ASSERT_FALSE(job.Aborted());
    EXPECT_LE(LargestDifference(JudgedTiff(job.stream.Data(), job.params.TIFFCompression), expected), tolerance);
    EXPECT_LE(LargestDifference(OurPixels(job.stream.Data()), expected), tolerance);
}

TRasterBitmap Ramp(TRasterPixelFormat format) {
    TRasterBitmap image(61, 37, ra24RGB);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) image.SetPixelRGB(x, y, MakeRGB(60 + 2 * x, 200 - 2 * y, 90));
    }
    image.ChangePixelFormat(format);
    return image;
}

TEST(TiffWriter, EveryDepthAndCompressionIsReadable) {
    const struct {
        TRasterPixelFormat format;
        int colors, samples, bits, tolerance = 0;
    } cases[] = {{ra24RGB, 256, 3, 8}, {ra24RGB, 16, 1, 4},  {ra24RGB, 8, 1, 3},    {ra8p, 200, 1, 8},
                 {ra8p, 200, 3, 8},    {ra8g, 99, 1, 8},     {ra8g, 99, 1, 4, 15},  {ra8g, 99, 1, 16},
                 {ra16g, 99, 1, 16},   {raRGB48, 99, 3, 16}, {raCMYK, 99, 4, 8, 1}, {ra32RGB, 99, 3, 8},
                 {ra1g, 99, 1, 1},     {ra1g, 99, 3, 8}};
    for (const auto& test : cases) {
        const TRasterBitmap image = Patchwork(301, 43, test.colors, test.format);
        for (const TTIFFCompression compression : {tcNone, tcG4Fax, tcLZW, tcPackBits, tcDeflate}) {
            SCOPED_TRACE(testing::Message()
                         << +test.format << " " << test.samples << "x" << test.bits << " " << +compression);
            TiffJob job;
            job.params.SamplesPerPixel = test.samples;
            job.params.BitsPerSample = test.bits;
            job.params.TIFFCompression = compression;
            job.Write(image);
            ExpectBothRead(job, PixelsOf(image), test.tolerance + (test.bits == 3));
        }
    }
}

TEST(TiffWriter, AlphaGreyPalettesAndOtherColorModels) {
    TRasterBitmap image = Patchwork(901, 701, 256);
    AddAlpha(image, /*partial=*/true);
    TiffJob strips;
    strips.params.TIFFCompression = tcLZW;
    strips.Write(image);
    ExpectBothRead(strips, PixelsOf(image));

    image = Patchwork(33, 9, 16, ra8p);
    for (int i = 0; i < 16; ++i) image.SetPaletteEntry(i, MakeGray(250 - 9 * i));
    TiffJob gray;
    gray.params.SamplesPerPixel = 1;
    gray.Write(image);
    EXPECT_EQ(gray.params.TIFFPhotometric, tpBlackIsZero);
    ExpectBothRead(gray, PixelsOf(image));

    for (const TTIFFPhotometric colors : {tpCMYK, tpCIELab}) {
        TiffJob job;
        job.params.TIFFPhotometric = colors;
        job.params.TIFFCompression = tcLZW;
        job.Write(Ramp(ra24RGB));
        ExpectBothRead(job, PixelsOf(Ramp(ra24RGB)), colors == tpCMYK ? 1 : 12);
    }
}

TEST(TiffWriter, JpegPages) {
    const std::pair<TTIFFCompression, TJPEGColorSpace> cases[] = {
        {tcJPEG, jcRGB},  {tcJPEG, jcGray},     {tcJPEG, jcYCbCr},  {tcJPEG, jcCMYK},
        {tcJPEG, jcYCCK}, {tcOldJPEG, jcYCbCr}, {tcOldJPEG, jcGray}};
    for (const auto& [compression, space] : cases) {
        SCOPED_TRACE(testing::Message() << +compression << " " << +space);
        const TRasterBitmap image = Ramp(space == jcGray ? ra8g : ra24RGB);
        TiffJob job;
        job.params.TIFFCompression = compression;
        job.params.TIFFJPEGColorSpace = space;
        job.Write(image);
        ExpectBothRead(job, PixelsOf(image), 12);
    }
}

TEST(TiffWriter, WritesWhatOtherWritersMadeSoThatOthersReadIt) {
    const struct {
        const char* kind;
        void (*settle)(TIOParamsVals&);
        const char* tag;
        int tolerance;
    } cases[] = {
        {"-alpha set -channel A -fx i/w +channel -depth 8 -define tiff:alpha=associated", nullptr, "<unassoc-alpha>",
         0},
        {"-alpha set -channel A -fx i/w +channel -depth 16", nullptr, "<unassoc-alpha>", 0},
        {"-alpha set -channel A -fx i/w +channel -colorspace gray -depth 16", nullptr, "<unassoc-alpha>", 0},
        // As an old-style JPEG file leaves the settings.
        {"-depth 8", [](TIOParamsVals& p) { p.TIFFCompression = tcOldJPEG; }, "Compression Scheme: JPEG", 5},
        // As a broken EXIF block leaves them.
        {"-depth 8",
         [](TIOParamsVals& p) {
             p.EXIFHasEXIFData = true;
             p.SetTIFFOrientation(0);
         },
         "Orientation: row 0 top, col 0 lhs", 0},
    };
    const test::TempFolder folder;
    const std::string source = folder / "in.tif", target = folder / "out.tif";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RunTool("convert-im6 rose: " + std::string(c.kind), {source});
        TiffJob job;
        job.Read(ReadFile(source));
        if (job.mask) job.bitmap.GetAlphaChannel()->CopyFromMask(&*job.mask);
        if (c.settle) c.settle(job.params);
        job.Write(job.bitmap);
        ASSERT_FALSE(job.Aborted());
        folder.Write("out.tif", AsText(job.stream.Data()));
        const test::CommandResult info = test::RunCommand({"tiffinfo", target});
        EXPECT_EQ(info.errors, "");
        EXPECT_THAT(info.output, testing::HasSubstr(c.tag));
        EXPECT_EQ(test::RunCommand({"convert-im6", target, "null:"}).errors, "");
        // What is lossy is judged by how both read it.
        const Pixels expected = c.tolerance > 0 ? OurPixels(job.stream.Data()) : job.Result();
        EXPECT_LE(LargestDifference(JudgedPixels("tiff", job.stream.Data()), expected), c.tolerance);
    }
}

TEST(TiffWriter, ExifFieldsHaveTheTypesThatOtherReadersExpect) {
    TiffJob job;
    TIOParamsVals& p = job.params;
    p.EXIFHasEXIFData = true;
    p.EXIFExifVersion = "0230";
    p.EXIFFlashPixVersion = "0100";
    p.EXIFExifImageWidth = 70000;
    p.EXIFExifImageHeight = 37;
    p.EXIFFileSource = 3;
    p.EXIFSceneType = 1;
    p.EXIFUserCommentCode = std::string("ASCII\0\0\0", 8);
    p.EXIFUserComment = "Dawn";
    // A GPS directory whose short texts are all empty.
    p.EXIFGPSVersionID = "2.2.0.0";
    job.Write(Ramp(ra24RGB));
    ASSERT_FALSE(job.Aborted());
    const test::TempFolder folder;
    const std::string file = folder.Write("exif.tif", AsText(job.stream.Data()));

    EXPECT_EQ(test::RunCommand({"convert-im6", file, "null:"}).errors, "");
    EXPECT_EQ(test::RunCommand({"tiffinfo", file}).errors, "");
    EXPECT_EQ(test::OutputOf({"exiftool", "-s3", "-n", "-ExifVersion", "-FlashpixVersion", "-ExifImageWidth",
                              "-ExifImageHeight", "-FileSource", "-SceneType", "-UserComment", file}),
              "0230\n0100\n70000\n37\n3\n1\nDawn\n");
    EXPECT_THAT(test::OutputOf({"exiftool", "-validate", "-warning", "-s3", file}),
                testing::Not(testing::HasSubstr("Non-standard")));

    TiffJob back;
    back.Read(job.stream.Data());
    EXPECT_EQ(std::tuple(back.params.EXIFExifVersion, back.params.EXIFFlashPixVersion, back.params.EXIFExifImageWidth,
                         back.params.EXIFFileSource, back.params.EXIFSceneType, back.params.EXIFUserComment),
              std::tuple(p.EXIFExifVersion, p.EXIFFlashPixVersion, p.EXIFExifImageWidth, p.EXIFFileSource,
                         p.EXIFSceneType, p.EXIFUserComment));
}

TEST(TiffWriter, FaxRowsWithEveryRunLength) {
    // Row n is n pixels of one colour and the rest of the other, between rows that are no use as a reference.
    constexpr int kWidth = 2701;
    TRasterBitmap image(kWidth, 2 * kWidth, ra1g);
    for (int run = 0; run < kWidth; ++run) {
        FillBits(image.RowPointer(2 * run), 0, run, true);
        FillBits(image.RowPointer(2 * run + 1), run, kWidth - run, true);
    }
    const test::TempFolder folder;
    const auto expect_image = [&](ByteSpan file) {
        TiffJob job;
        job.Read(file);
        ASSERT_EQ(job.bitmap.Size(), image.Size());
        for (int y = 0; y < image.Height(); ++y) {
            ASSERT_EQ(std::memcmp(job.bitmap.RowPointer(y), image.RowPointer(y), kWidth / 8), 0) << y;
            ASSERT_EQ(job.bitmap.GetPixelAsRGB(kWidth - 1, y), image.GetPixelAsRGB(kWidth - 1, y)) << y;
        }
    };
    for (const TTIFFCompression compression : {tcCCITT1D, tcG3Fax1D, tcG3Fax2D, tcG4Fax}) {
        for (const int fill_order : {1, 2}) {
            SCOPED_TRACE(testing::Message() << +compression << " " << fill_order);
            TiffJob job;
            job.params.SamplesPerPixel = job.params.BitsPerSample = 1;
            job.params.TIFFCompression = compression;
            job.params.TIFFFillOrder = fill_order;
            job.Write(image);
            expect_image(job.stream.Data());
            RunTool("tiffcp -c none", {folder.Write("fax.tif", AsText(job.stream.Data())), folder / "plain.tif"});
            expect_image(ReadFile(folder / "plain.tif"));
        }
    }
}

TEST(TiffWriter, StripsHoldAboutHalfAMegabyteOfRows) {
    const struct {
        int width, height, rows_per_strip, strips;
    } cases[] = {{524, 1000, 500, 2}, {200, 3000, 1000, 3}, {533, 1000, 333, 4}, {60264, 29, 2, 15}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.width);
        TiffJob job;
        job.Write(TRasterBitmap(test.width, test.height, ra24RGB));
        ASSERT_FALSE(job.Aborted());
        job.stream.SetPosition(0);
        const auto file = TIFFFile::Open(job.stream, 0);
        ASSERT_TRUE(file);
        const TTIFFDirectory tags(*file, file->FirstDirectory);
        EXPECT_EQ(tags.GetTIFFTagInt(tiff_tag::RowsPerStrip), test.rows_per_strip);
        EXPECT_EQ(tags.ReadTIFFTagInts(tiff_tag::StripOffsets).size(), size_t(test.strips));
        EXPECT_EQ(tags.ReadTIFFTagInts(tiff_tag::StripByteCounts).back(),
                  uint32_t(3 * test.width * (test.height - (test.strips - 1) * test.rows_per_strip)));
    }
}

TEST(TiffWriter, PackBitsRepeatsOnlyFromFourBytes) {
    TMemoryStream out;
    MakePackBitsEncoder(out)->WriteRow(Joined({Bytes(130, 7), Bytes(3, 8), Bytes(4, 9)}));
    EXPECT_EQ(out.Take(), (Bytes{0x81, 7, 4, 7, 7, 8, 8, 8, 0xFD, 9}));
}

TEST(TiffWriter, InsertsPages) {
    TiffJob job;
    job.Write(Patchwork(2, 1, 2));
    int pages = 1;
    for (const auto& [index, width] : {std::pair{5, 4}, {0, 1}, {2, 3}}) {
        job.params.TIFFImageIndex = index;
        EXPECT_EQ(job.Write(Patchwork(width, 1, 2), TIFFWriteMode::InsertPage), ++pages);
    }
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%w", "-"}, AsText(job.stream.Data())), "1234");
    for (int index = 0; index <= pages; ++index) {
        TiffJob reading;
        reading.params.SetImageIndex(index);
        EXPECT_EQ(reading.Read(job.stream.Data()), pages);
        EXPECT_EQ(reading.bitmap.Width(), index < pages ? index + 1 : 0);
        EXPECT_FALSE(reading.Aborted());
    }

    job.stream.Memory()[0] = job.stream.Memory()[1] = 'M';
    EXPECT_EQ(job.Write(Patchwork(1, 1, 2), TIFFWriteMode::InsertPage), 0);
    EXPECT_TRUE(job.Aborted());
}

TEST(TiffWriter, ReportsAFullDiskAndStopsWhenAsked) {
    const test::TempFolder folder;
    const TRasterBitmap image = Patchwork(200, 100, 256);
    for (const TTIFFCompression compression : {tcNone, tcLZW, tcOldJPEG, tcJPEG, tcPackBits, tcDeflate}) {
        TiffJob job, reading;
        job.params.TIFFCompression = compression;
        job.Write(image);
        reading.progress.OnProgress = [&](TComponent*, int percent) {
            ASSERT_FALSE(reading.Aborted());
            if (percent >= 50) reading.progress.Abort();
        };
        reading.Read(job.stream.Data());
        EXPECT_TRUE(reading.Aborted());

        for (const int64_t room : {int64_t{500}, job.stream.Size() - 1}) {
            TFileStream file(folder / "full.tif", fmCreate);
            TProgressRecord progress;
            const test::FileSizeLimit limit(room);
            WriteTIFFStream(file, &image, job.params, progress);
            EXPECT_TRUE(progress.Aborted());
        }
    }
}

TEST(TiffThroughImageIO, ImagesFollowEachOtherBehindStreamHeaders) {
    TRasterBitmap image = Patchwork(20, 10, 9);
    AddAlpha(image, /*partial=*/true);
    TImageIO out, in;
    out.StreamHeaders = in.StreamHeaders = true;
    out.TargetBitmap()->Assign(image);
    TMemoryStream stream;
    for (int i = 0; i < 2; ++i) out.SaveToStreamTIFF(stream);
    stream.SetPosition(0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(in.LoadFromStreamTIFF(stream), 1);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(PixelsOf(*in.TargetBitmap()), PixelsOf(image));
}

}  // namespace
}  // namespace reelpost::image
