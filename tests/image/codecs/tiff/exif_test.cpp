#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/tiff/exif_block.h"
#include "image/io/image_io.h"
#include "tiff_jobs.h"

namespace reelpost::image {
namespace {

TEST(Exif, SurvivesLoadingAndSaving) {
    const std::string tags[] = {"Make=Maker",
                                "Model=M1",
                                "ImageDescription=Roses",
                                "Copyright=Nobody",
                                "XPTitle=A",
                                "XPAuthor=Zoë",
                                "ExposureTime=0.004",
                                "ExposureCompensation=-1.5",
                                "FNumber=2.8",
                                "Contrast=2",
                                "UserComment=Hello",
                                "DateTimeOriginal=2020:01:02",
                                "GPSLatitude=51.5",
                                "GPSLatitudeRef=S",
                                "GPSAltitude=12.5",
                                "GPSAltitudeRef=1",
                                "GPSDestLongitude=7.25",
                                "GPSDestLongitudeRef=W",
                                "Orientation=6",
                                "IPTC:Keywords=odd",
                                "XMP:Title=Flowers",
                                "ICC_Profile<=/usr/share/color/icc/ghostscript/srgb.icc"};
    // These two were never there, and must not appear.
    std::string write = "exiftool -n -ExifByteOrder=MM",
                read = "exiftool -n -s -Saturation -DigitalZoomRatio -GPSVersionID -ProfileDescription";
    for (const std::string& tag : tags) {
        write += " -" + tag;
        read += " -" + tag.substr(0, tag.find_first_of("<="));
    }
    const test::TempFolder folder;
    for (const std::string extension : {".jpg", ".tif"}) {
        const Path source = folder / ("in" + extension), target = folder / ("out" + extension);
        RunTool("convert-im6 rose:", {source});
        RunTool(write, {source});
        TImageIO io;
        io.LoadFromFile(source.u16string());
        io.SaveToFile(target.u16string());
        const std::string expected = RunTool(read, {source});
        EXPECT_GE(std::ranges::count(expected, '\n'), std::ssize(tags));
        EXPECT_EQ(RunTool(read, {target}), expected) << extension;
    }
}

TEST(Exif, TurnsAJpegUprightAndGivesItsResolution) {
    const test::TempFolder folder;
    const std::string file = folder / "in.jpg";
    RunTool("convert-im6 rose: -density 1 -quality 95", {file});
    RunTool("exiftool -n -Orientation=6 -EXIF:XResolution=118.2 -EXIF:ResolutionUnit=3", {file});
    Job job;
    job.params.SetEnableAdjustOrientation(true);
    job.params.JPEGDCTMethod = jdAccurate;
    TFileStream in(file, fmOpenRead);
    ReadJpegStream(in, job.bitmap, job.params, job.progress);
    EXPECT_EQ(job.params.DpiX, 300);
    EXPECT_EQ(
        LargestDifference(job.Result(),
                          JudgedPixels("png", AsBytes(RunTool("convert-im6 " + file + " -auto-orient png:-", {})))),
        0);
}

TEST(Exif, ThumbnailIsStoredAsThePictureIs) {
    TIOParamsVals params, again, raw;
    params.EXIFHasEXIFData = true;
    params.SetEXIFOrientation(6);
    params.EXIFThumbnail.emplace(16, 32, ra24RGB).FillRegion(0, 0, 15, 15, clWhite);
    const Bytes block = BuildExifBlock(params);
    ASSERT_TRUE(ParseExifBlock(block, again));
    EXPECT_LE(LargestDifference(PixelsOf(*again.EXIFThumbnail), PixelsOf(*params.EXIFThumbnail)), 2);

    const std::string jpeg = test::OutputOf({"exiftool", "-b", "-ThumbnailImage", "-"}, AsText(block).substr(6));
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%wx%h", "-"}, jpeg), "32x16");

    ViewStream stream(block);
    stream.SetPosition(6);
    ReadExifFromTiffStream(stream, raw);
    EXPECT_EQ(std::tuple(stream.Position(), raw.EXIFOrientation, raw.EXIFThumbnail->Width()), std::tuple(6, 6, 32));

    params.EXIFThumbnail.emplace(640, 480, ra24RGB);
    ASSERT_TRUE(ParseExifBlock(BuildExifBlock(params), again));
    EXPECT_TRUE(again.EXIFThumbnail->HasNoImage());
    EXPECT_FALSE(ParseExifBlock(ByteSpan(block).first(5), again));
}

TEST(Exif, BigEndianMakerNoteKeepsItsValues) {
    const Bytes block = Joined(
        {AsBytes({"Exif\0\0", 6}), HexToBytes("4D4D002A 00000008"
                                              "0001 8769 0004 00000001 0000001A 00000000"  // Main.
                                              "0001 927C 0007 0000002C 0000002C 00000000"  // EXIF.
                                              "0003 0001 0003 00000001 00000000"           // The note.
                                              "0002 0003 00000001 01020000 0003 0003 00000003 00000052 000100020003")});
    TIOParamsVals params, again;
    ASSERT_TRUE(ParseExifBlock(block, params));
    ASSERT_TRUE(ParseExifBlock(BuildExifBlock(params), again));
    using Entries = std::vector<TRasterTagsHandler::Entry>;
    EXPECT_EQ(again.EXIFMakerNote.Entries(), (Entries{{1, 3, 1, 0}, {2, 3, 1, 0x0102}, {3, 3, 3, 38}}));
    EXPECT_EQ(BytesToHex(again.EXIFMakerNote.Data.Data().subspan(38)), "010002000300");
}

}  // namespace
}  // namespace reelpost::image
