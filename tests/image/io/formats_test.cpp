#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.h"
#include "image/core/metadata/xmp.h"
#include "image/io/detection.h"
#include "image/io/plugins.h"
#include "platform/base/scope_exit.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using namespace std::string_literals;
using test::OutputOf;

test::CommandResult Convert(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), test::BuildFolder() / "tools/image-convert");
    return test::RunCommand(arguments);
}

/// As ImageMagick sees it, laid over a colour so that transparency counts but hidden colours do not.
std::string Pixels(const std::string& file) {
    return OutputOf({"convert-im6", file, "+repage", "-background", "#123456", "-flatten", "-depth", "8", "ppm:-"});
}

TEST(ImageConvert, LoadsWronglyNamedFilesAndSavesByExtension) {
    const test::TempFolder folder;
    for (const std::string input : {"png", "gif", "bmp3", "jpg", "tif"}) {
        const std::string source = folder / (input == "png" ? "in.jpg" : "in.png");
        // Palette entries of 16 bits would be judged by how they are rounded.
        const char* type = input == "tif" ? "TrueColor" : "Optimize";
        OutputOf({"convert-im6", "rose:", "-colors", "60", "-type", type, input + ":" + source});
        for (const std::string output : {"PNG", "bmp", "gif", "jpe", "tiff"}) {
            SCOPED_TRACE(input + " to " + output);
            const std::string target = folder / ("out." + output);
            ASSERT_EQ(Convert({source, target}).status, 0);
            if (input != "jpg" && output != "jpe") {
                EXPECT_TRUE(Pixels(target) == Pixels(source));
            } else {
                const auto psnr =
                    test::RunCommand({"compare-im6", "-metric", "PSNR", input + ":" + source, target, "null:"});
                EXPECT_GT(std::stod(psnr.errors), 26);
            }
        }
    }
}

TEST(ImageConvert, KeepsAlphaAndReportsFailures) {
    const test::TempFolder folder;
    const std::string source = folder / "in.png", target = folder / "out.png";
    OutputOf({"convert-im6", "-size", "20x20", "gradient:red-none", "png32:" + source});
    ASSERT_EQ(Convert({source, target}).status, 0);
    EXPECT_TRUE(Pixels(target) == Pixels(source));

    EXPECT_THAT(Convert({folder.Write("junk.png", "junk"), target}).errors, testing::HasSubstr("Cannot load"));
    for (const char* name : {"out.cur", "out.xyz", "out.lyr"}) {
        EXPECT_EQ(Convert({source, folder / name}).status, 1);
        EXPECT_FALSE(exists(folder / name));
    }
}

TEST(ImageConvert, SaysWhyAFrameOfAVideoCannotBeLoaded) {
    const test::TempFolder folder;
    const std::string video = folder / "clip.mp4", target = folder / "out.png";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10:duration=0.3", video});
    ASSERT_EQ(Convert({video + "::2", target}).status, 0);
    const std::pair<std::string, const char*> failures[] = {
        {video + "::3", "The video has no frame 3 (its frames are 0 to 2)"},
        {video + "::-1", "The video has no frame -1 (its frames are 0 to 2)"},
        {folder.Write("junk.mp4", "junk").string() + "::0", "The file is not a video that can be read"},
        {folder / "missing.mp4::0", "The file does not exist"},
    };
    for (const auto& [input, reason] : failures) {
        SCOPED_TRACE(input);
        const test::CommandResult failed = Convert({input, target});
        EXPECT_EQ(failed.status, 1);
        EXPECT_THAT(failed.errors, testing::HasSubstr("Cannot load \"" + input + "\". " + reason));
    }
}

TEST(ImageConvert, SaysWhyAFileCannotBeReadWhateverItsName) {
    const test::TempFolder folder;
    const std::string target = folder / "out.png";
    OutputOf({"convert-im6", "rose:", "png:" + (folder / "rose").string()});
    std::filesystem::create_directories(folder / "pictures.png");
    std::filesystem::create_directories(folder / "pictures");
    const std::string locked = folder.Write("locked", "");
    std::filesystem::copy_file(folder / "rose", locked, std::filesystem::copy_options::overwrite_existing);
    ::chmod(locked.c_str(), 0);
    const std::pair<std::string, const char*> failures[] = {
        {folder / "missing", "The file does not exist"},
        {folder / "missing.png", "The file does not exist"},
        {folder / "missing.xyz", "The file does not exist"},
        {folder / "missing/rose", "The file does not exist"},
        {folder / "pictures", "It is a folder, not a file"},
        {folder / "pictures.png", "It is a folder, not a file"},
        {folder / "pictures::0", "It is a folder, not a file"},
        {locked, "The file cannot be read: Permission denied"},
        {locked + "::0", "The file cannot be read: Permission denied"},
    };
    // The superuser reads anything, so the files are read by someone else.
    std::vector<std::string> as_user;
    if (::geteuid() == 0) {
        as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        ::chmod(folder.Root().c_str(), 0755);
    }
    for (const auto& [input, reason] : failures) {
        SCOPED_TRACE(input);
        std::vector<std::string> command = as_user;
        command.insert(command.end(), {test::BuildFolder() / "tools/image-convert", input, target});
        const test::CommandResult failed = test::RunCommand(command);
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.errors, "image-convert: Cannot load \"" + input + "\". " + reason + "\n");
    }
    EXPECT_EQ(Convert({folder / "rose", target}).status, 0);
    EXPECT_EQ(Convert({"--frame", "last", folder / "rose", target}).errors,
              "image-convert: the frame must be a whole number, not \"last\"\n");
}

TEST(ImageConvert, SaysWhyItCannotSaveUnderAName) {
    const test::TempFolder folder;
    const std::string source = folder / "rose.png";
    OutputOf({"convert-im6", "rose:", source});
    std::filesystem::create_directories(folder / "pictures.png");
    const std::pair<std::string, std::string> failures[] = {
        {folder / "out.xyz", "No picture format is written with the extension \".xyz\""},
        {folder / "out", "It has no extension to tell the format to write"},
        {folder / "pictures.png", "It is a folder, not a file"},
        {folder / "missing/out.png",
         "Cannot create file \"" + (folder / "missing/out.png").string() + "\". No such file or directory"},
    };
    for (const auto& [output, reason] : failures) {
        SCOPED_TRACE(output);
        const test::CommandResult failed = Convert({source, output});
        EXPECT_EQ(failed.status, 1);
        EXPECT_THAT(failed.errors, testing::HasSubstr(reason));
    }
    EXPECT_EQ(Convert({source, folder / "out.PNG"}).status, 0);
}

TEST(ImageConvert, RemovesWhatAKilledRunLeftInItsOutputFolder) {
    const test::TempFolder folder;
    const std::string source = folder / "in.png";
    OutputOf({"convert-im6", "rose:", source});
    const Path stale = folder.Write("out/.reelpost-0badcafe.tmp", "half a picture");
    const Path unrelated = folder.Write("out/.reelpost-notmine.tmp", "kept");
    ASSERT_EQ(Convert({source, folder / "out/rose.png"}).status, 0);
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(unrelated));
}

// The JPEG library decodes neither lossless nor hierarchical frames; the reason says so rather than "damaged".
TEST(ImageConvert, SaysThatALosslessJpegIsNotRead) {
    const test::TempFolder folder;
    const std::string source = folder / "lossless.jpg", target = folder / "out.png";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1", "-c:v", "ljpeg",
              "-pix_fmt", "bgr24", "-strict", "-1", source});
    const test::CommandResult result = Convert({source, target});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.errors, testing::HasSubstr("Pictures of this kind are not read: lossless JPEG"));
}

TEST(ImageConvert, TakesTheTransparencyOfADocumentsOnlyLayer) {
    const test::TempFolder folder;
    const std::string source = folder / "in.png", theirs = folder / "theirs.psd", ours = folder / "ours.psd";
    OutputOf({"convert-im6", "-size", "21x20", "gradient:red-none", "png32:" + source});
    OutputOf({"convert-im6", source, theirs});
    ASSERT_EQ(Convert({source, ours}).status, 0);
    for (const std::string& document : {theirs, ours}) {
        SCOPED_TRACE(document);
        const std::string back = folder / "back.png";
        ASSERT_EQ(Convert({document, back}).status, 0);
        EXPECT_TRUE(Pixels(back) == Pixels(source));
    }
    EXPECT_EQ(DetectFileFormat(Wide(ours)), ioPSD);
}

TEST(ImageConvert, SavesPostScriptAndPDFPages) {
    const test::TempFolder folder;
    const std::string source = folder / "in.png";
    OutputOf({"convert-im6", "rose:", "-type", "Grayscale", source});
    for (const std::string name : {"out.ps", "out.eps", "out.pdf"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Convert({source, folder / name}).status, 0);
        const std::string png = folder / "page.png";
        OutputOf({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r10", "-o", png, folder / name});
        // The picture shows on the page, which would otherwise be plain white.
        EXPECT_GT(std::stod(OutputOf({"convert-im6", png, "-format", "%[fx:standard_deviation]", "info:"})), 0.05);
    }
}

TEST(GifFrames, AreComposedAsAViewerShowsThem) {
    const test::TempFolder folder;
    const std::string gif = folder / "in.gif", frame = folder / "frame.png";
    std::vector<std::string> command{"convert-im6", "-dispose", "none",  "-page",
                                     "70x46+0+0",   "rose:",    "-size", "24x20"};
    const char* frames[][3] = {{"previous", "+5+5", "gradient:red-blue"},
                               {"previous", "+15+9", "gradient:lime-none"},
                               {"background", "+30+20", "xc:yellow"},
                               {"none", "+40+2", "pattern:gray50"},
                               {"none", "+20+22", "xc:cyan"}};
    for (const auto& row : frames) command.insert(command.end(), {"-dispose", row[0], "-page", row[1], row[2]});
    command.push_back(gif);
    OutputOf(command);
    OutputOf({"convert-im6", gif, "-coalesce", "png32:"s + (folder / "expected-%d.png").string()});

    for (int i = 0; i <= std::ssize(frames); ++i) {
        ASSERT_EQ(Convert({"--frame", std::to_string(i), gif, frame}).status, 0);
        EXPECT_TRUE(Pixels(frame) == Pixels(folder / ("expected-" + std::to_string(i) + ".png"))) << i;
    }

    TImageIO io;
    std::vector<int> progress;
    io.OnProgress = [&](TComponent*, int percent) { progress.push_back(percent); };
    io.FormatParams().SetImageIndex(4);
    EXPECT_EQ(io.LoadFromFileGIF(Wide(gif)), 6);
    EXPECT_THAT(progress, testing::ElementsAre(0, 17, 33, 50, 67, 100));
    EXPECT_EQ(io.TargetBitmap()->PixelFormat(), ra24RGB);
    EXPECT_EQ(io.FormatParams().GIFImageIndex, 4);
}

TEST(GifFrames, ASingleImageIsLaidOnItsScreen) {
    const test::TempFolder folder;
    const std::string gif = folder / "in.gif", expected = folder / "expected.png", image = folder / "out.png";
    for (const char* page : {"40x30+7+5", "40x30+0+0", "20x10+0+0"}) {
        SCOPED_TRACE(page);
        OutputOf({"convert-im6", "-size", "20x10", "gradient:red-blue", "-fill", "lime", "-draw", "point 3,2",
                  "-transparent", "lime", "-page", page, gif});
        OutputOf({"convert-im6", gif, "-coalesce", "png32:" + expected});
        ASSERT_EQ(Convert({gif, image}).status, 0);
        EXPECT_EQ(OutputOf({"identify-im6", "-format", "%wx%h", image}),
                  OutputOf({"identify-im6", "-format", "%wx%h", expected}));
        EXPECT_TRUE(Pixels(image) == Pixels(expected));
    }
}

// A screen that its frames do not cover is held to an ordinary size, even where comments make the file large enough.
TEST(GifFrames, OfASmallFileAreNotLaidOnAHugeScreen) {
    const test::TempFolder folder;
    const std::string gif = folder / "in.gif";
    OutputOf({"convert-im6", "-size", "4x4", "xc:red", "xc:blue", gif});
    const std::string small = folder.Read("in.gif");
    std::string comments = "!\xFE";
    for (int i = 0; i < 90; ++i) comments += "\xFF" + std::string(255, 'a');
    comments += std::string(1, '\0');
    // After the signature, the screen descriptor claims the screen.
    for (const auto& [screen, padding] :
         {std::pair{"\x20\x4e\x98\x3a", ""}, {"\xA0\x16\xA0\x16", ""}, {"\xDC\x1E\xDC\x1E", comments.c_str()}}) {
        std::string bytes = small;
        bytes.replace(6, 4, screen, 4);
        bytes.insert(bytes.size() - 1, padding);
        for (const int frame : {0, 1}) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes, frame " << frame);
            TImageIO io;
            io.FormatParams().SetImageIndex(frame);
            const test::WorkCost cost = test::CostOf([&] { io.LoadFromFile(Wide(folder.Write("huge.gif", bytes))); });
            EXPECT_TRUE(io.AbortFlag());
            test::ExpectCostWithin(cost, 250 << 20, 2);
        }
    }
}

/// A GIF of `count` frames of one white pixel, each after a control block that restores what was before it or leaves
/// the frame in place in turn, at places that step across a screen of `side` pixels.
std::string GifOfSmallFrames(int side, int count) {
    const auto little16 = [](int value) { return std::string{char(value & 0xFF), char(value >> 8)}; };
    std::string file = "GIF89a" + little16(side) + little16(side) + std::string("\x80\0\0\0\0\0\xFF\xFF\xFF", 9);
    for (int i = 0; i < count; ++i) {
        file += std::string("!\xF9\x04", 3) + char((i % 2 != 0 ? 1 : 3) << 2) + std::string(4, '\0');
        file += "," + little16(i * 7 % side) + little16(i * 3 % side) + little16(1) + little16(1) +
                std::string("\0\x02\x02\x4C\x01\0", 6);
    }
    return file + ";";
}

// Each frame was read from the start of the file and copied the whole screen to restore it, so a frame late in a long
// animation of small frames took minutes.
TEST(GifFrames, LateInALongAnimationTakeOnePass) {
    const test::TempFolder folder;
    const std::string few = folder.Write("few.gif", GifOfSmallFrames(30, 40)), frame = folder / "frame.png";
    OutputOf({"convert-im6", few, "-coalesce", "png32:" + (folder / "expected-%d.png").string()});
    for (const int i : {20, 39}) {
        ASSERT_EQ(Convert({"--frame", std::to_string(i), few, frame}).status, 0);
        const std::string expected = folder / ("expected-" + std::to_string(i) + ".png");
        EXPECT_TRUE(Pixels(frame) == Pixels(expected)) << i;
    }
    for (const auto& [side, count] : {std::pair{2000, 6000}, {200, 30000}}) {
        SCOPED_TRACE(count);
        const std::string many = folder.Write("many.gif", GifOfSmallFrames(side, count));
        TImageIO io;
        io.FormatParams().SetImageIndex(count - 1);
        const test::WorkCost cost = test::CostOf([&] { io.LoadFromFile(Wide(many)); });
        EXPECT_FALSE(io.AbortFlag());
        test::ExpectCostWithin(cost, 250 << 20, 2);
    }
}

TEST(StreamHeaders, LetImagesFollowEachOther) {
    for (const auto& [id, tag, reader_headers] : {std::tuple{ioJPEG, "JFIF", false}, {ioTIFF, "TIFF", true}}) {
        SCOPED_TRACE(tag);
        TImageIO writer, reader;
        writer.StreamHeaders = true;
        reader.StreamHeaders = reader_headers;
        TMemoryStream stream;
        for (const int width : {8, 24}) {
            writer.TargetBitmap()->Assign(Solid(width, 8, clBlue));
            writer.SaveToStream(stream, id);
        }
        EXPECT_TRUE(AsText(stream.Data()).starts_with(tag + "\0\0\0\0"s));
        stream.SetPosition(0);
        for (const int width : {8, 24}) {
            reader.LoadFromStream(stream);
            EXPECT_FALSE(reader.AbortFlag());
            EXPECT_EQ(reader.TargetBitmap()->Width(), width);
        }
        EXPECT_EQ(stream.Remaining(), 0);
        if (reader_headers) {
            TMemoryStream plain(Encoded(id));
            reader.LoadFromStreamTIFF(plain);
            EXPECT_TRUE(reader.AbortFlag());
        }
    }
}

TEST(Streams, ReadImagesWhereTheyWereWritten) {
    for (const TIOFileType id : {ioTIFF, ioPNG, ioJPEG, ioBMP, ioGIF}) {
        SCOPED_TRACE(id);
        TImageIO writer, reader;
        writer.TargetBitmap()->Assign(Solid(8, 6, clRed));
        TMemoryStream stream;
        stream.WriteText("data");
        writer.SaveToStream(stream, id);
        for (const auto read : {&TImageIO::LoadFromStream, &TImageIO::ParamsFromStream}) {
            stream.SetPosition(4);
            (reader.*read)(stream);
            EXPECT_FALSE(reader.AbortFlag());
            EXPECT_EQ(reader.FormatParams().Height, 6);
        }
        EXPECT_EQ(reader.TargetBitmap()->Width(), 8);
    }
}

TEST(TiffLoads, FailForAPagePastTheLast) {
    TImageIO io;
    io.LoadFromBuffer(Encoded(ioTIFF));
    io.FormatParams().TIFFImageIndex = 1;
    TMemoryStream blue(Encoded(ioTIFF, clBlue));
    io.LoadFromStream(blue);
    EXPECT_TRUE(io.AbortFlag());
    EXPECT_EQ(io.TargetBitmap()->GetPixelAsRGB(0, 0), MakeRGB(255, 0, 0));
    blue.SetPosition(0);
    io.ParamsFromStream(blue);
    EXPECT_EQ(io.FormatParams().FileType, ioUnknown);
}

TEST(JpegSaves, BringTheMetadataSegmentsUpToDate) {
    const test::TempFolder folder;
    TImageIO io;
    io.TargetBitmap()->Assign(Solid(8, 8, clBlue));
    TIOParamsVals& params = io.FormatParams();
    params.JPEGMarkers.AddMarker(kMarkerAPP13,
                                 AsBytes("Photoshop 3.0\0008BIM\x03\xED\0\0\0\0\0\x10"s + std::string(16, 0)));
    params.JPEGMarkers.AddMarker(kMarkerAPP1, BuildXMPAPP1("<old/>"));
    params.XMPPacket = "<new/>";
    params.SetDpiX(150);
    io.SaveToFile(Wide(folder / "a.jpg"));
    EXPECT_THAT(folder.Read("a.jpg"), testing::HasSubstr("\0\x96\0\0\0\1\0\1\x01\x2C\0\0\0\1\0\1"s));
    EXPECT_THAT(folder.Read("a.jpg"), testing::AllOf(testing::HasSubstr("<new/>"), Not(testing::HasSubstr("<old/>"))));

    params.IPTCInfo.AddRecord(2, 120, AsBytes("A caption"));
    io.SaveToFile(Wide(folder / "a.jpg"));
    EXPECT_EQ(OutputOf({"identify-im6", "-format", "%[IPTC:2:120]", folder / "a.jpg"}), "A caption");
}

TEST(Detection, GoesBySignatureAndSize) {
    const struct {
        std::string head;
        size_t size;
        TIOFileType expected;
    } cases[] = {
        {"GIF89a", 13, ioUnknown}, {"GIF89a", 14, ioGIF},  {"BM", 14, ioUnknown},      {"BM", 15, ioBMP},
        {"JFIF", 12, ioUnknown},   {"JFIF", 13, ioJPEG},   {"TIFF", 13, ioTIFF},       {"PCX", 5, ioPCX},
        {"PCX2", 13, ioPCX},       {"\x0A\5", 129, ioPCX}, {"\x0A\6", 129, ioUnknown}, {"RIFF....AVI ", 12, ioAVI},
        {"", 0, ioUnknown},
    };
    for (auto [content, size, expected] : cases) {
        content.resize(size);
        ViewStream stream(AsBytes(content));
        EXPECT_EQ(DetectStreamFormat(stream), expected) << content << size;
        EXPECT_EQ(stream.Position(), 0);
    }

    const test::TempFolder folder;
    const auto misnamed = Wide(folder.Write("png.jpg", AsText(Encoded(ioPNG))));
    EXPECT_EQ(DetectFileFormat(misnamed), ioPNG);
    EXPECT_EQ(DetectFileFormat(misnamed, true), ioUnknown);
    EXPECT_EQ(DetectFileFormat(Wide(folder.Write("a.nef", "TIFF\0........"s))), ioCameraRAW);
}

/// A 16 x 16 document of one colour whose first resource is a JPEG thumbnail, which starts within the first bytes.
std::string DocumentWithThumbnail() {
    const auto big = [](uint32_t value, int bytes) {
        std::string out;
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out += char(value >> shift);
        return out;
    };
    const std::string jpeg(AsText(Encoded(ioJPEG, clBlue)));
    std::string thumbnail = big(1, 4) + big(40, 4) + big(30, 4) + big(120, 4) + big(3600, 4) +
                            big(uint32_t(jpeg.size()), 4) + big(24, 2) + big(1, 2) + jpeg;
    if (thumbnail.size() % 2) thumbnail += '\0';
    const std::string resource = "8BIM" + big(0x040C, 2) + big(0, 2) + big(uint32_t(thumbnail.size()), 4) + thumbnail;
    std::string pixels;
    for (char channel : {'\xFF', '\x80', '\x00'}) pixels += std::string(16 * 16, channel);
    return "8BPS" + big(1, 2) + std::string(6, '\0') + big(3, 2) + big(16, 4) + big(16, 4) + big(8, 2) + big(3, 2) +
           big(0, 4) + big(uint32_t(resource.size()), 4) + resource + big(0, 4) + big(0, 2) + pixels;
}

// A format's signature at a file's start is surer than a JPEG start a few bytes in, which a header can hold.
TEST(Detection, PrefersASignatureAtTheStart) {
    const test::TempFolder folder;
    const std::string document = folder.Write("thumbnailed.psd", DocumentWithThumbnail()).string();
    ASSERT_LT(DocumentWithThumbnail().find("\xFF\xD8\xFF"), 99);
    EXPECT_EQ(OutputOf({"identify-im6", "-format", "%wx%h", document}), "16x16");
    EXPECT_EQ(DetectFileFormat(Wide(document)), ioPSD);
    TImageIO io;
    io.LoadFromFileAuto(Wide(document));
    ASSERT_FALSE(io.AbortFlag());
    EXPECT_EQ(std::pair(io.TargetBitmap()->Width(), io.TargetBitmap()->Height()), std::pair(16, 16));
    EXPECT_EQ(io.TargetBitmap()->GetPixelRGB(8, 8), MakeRGB(0xFF, 0x80, 0));

    // A JPEG after other bytes is still found.
    EXPECT_EQ(
        DetectFileFormat(Wide(folder.Write("late.jpg", std::string(40, '\0') + std::string(AsText(Encoded(ioJPEG)))))),
        ioJPEG);
}

// Probes read a byte at a time; a large file of bytes that none takes costs one pass over it.
TEST(Detection, ReadsAFileOfNoFormatInOnePass) {
    const test::TempFolder folder;
    for (const std::string& filler : {std::string(10 << 20, '\xFF'), std::string(10 << 20, ' ')}) {
        const auto file = Wide(folder.Write("filler.bin", filler));
        TIOFileType found = ioJPEG;
        test::ExpectCostWithin(test::CostOf([&] { found = DetectFileFormat(file); }), 40 << 20, 1);
        EXPECT_EQ(found, ioUnknown);
    }
}

TEST(Registry, FindsExtensions) {
    EXPECT_EQ(FormatIdByExtension(u".JpG"), ioJPEG);
    EXPECT_EQ(FormatIdByExtension(u"sr2"), ioCameraRAW);
    EXPECT_EQ(FormatIdByExtension(u""), ioUnknown);
    EXPECT_EQ(GetFileFormatExtension(ioTIFF, 5), "XIF");
    EXPECT_EQ(GetFileFormatExtensionCount(ioTIFF), 6);
    EXPECT_EQ(ExtensionOf(u"a.b/c"), u"");
}

TEST(Registry, AddedFormatsLoadAndSaveThroughTheirRoutines) {
    AddFileFormat({
        .Id = kAddedFormat,
        .Extensions = "ABC",
        .Read = [](TStream& in, TRasterBitmap& image, auto&&...) { image.Assign(Solid(in.ReadBytes(2)[1], 1, 0)); },
        .Write =
            [](TStream& out, TRasterBitmap& image, auto&&...) {
                out.WriteBytes(Bytes{'!', uint8_t(image.Width())});
            },
        .Probe = [](TStream& in, TIOFileType) { return in.ReadValue<uint8_t>() == '!'; },
    });
    Plugins().push_back({.FileType = kAddedFormat});
    const ScopeExit unload([] {
        UnloadPlugins();
        EXPECT_EQ(FindFileFormatById(kAddedFormat), nullptr);
    });

    const test::TempFolder folder;
    TImageIO io;
    io.LoadFromBuffer(AsBytes("!A"));
    EXPECT_EQ(io.FormatParams().FileType, kAddedFormat);
    io.SaveToFile(Wide(folder / "a.abc"));
    EXPECT_EQ(folder.Read("a.abc"), "!A");
    EXPECT_EQ(DetectFileFormat(Wide(folder.Write("jpeg.abc", AsText(Encoded(ioJPEG))))), kAddedFormat);

    const auto cut = Wide(folder.Write("cut.abc", "!"));
    EXPECT_NO_THROW(io.LoadFromFile(cut));
    EXPECT_TRUE(io.AbortFlag());
    EXPECT_THROW(io.LoadFromFileFormat(cut, kAddedFormat), EReadError);
}

TEST(SourceText, HoldsTheEncodedImage) {
    const test::TempFolder folder;
    TRasterBitmap image = Solid(40, 30, clRed);
    TImageIO io;
    io.SetAttachedRasterBitmap(&image);
    io.RunAsync = true;
    const auto text = [&](TTextFormat format, TIOFileType id = ioPNG) {
        io.SaveToText(Wide(folder / "logo.txt"), id, format);
        return folder.Read("logo.txt");
    };
    const std::string png(AsText(Encoded(ioPNG))), size = std::to_string(png.size());

    EXPECT_EQ(OutputOf({"base64", "-di"}, text(tfBase64)), png);
    EXPECT_THAT(
        text(tfByteArray),
        testing::AllOf(testing::StartsWith("const\r\n  logo_txt_Size = " + size +
                                           ";\r\n  logo_txt : array [0..logo_txt_Size-1] of byte = (\r\n    $89,$50,"),
                       testing::EndsWith("$82);\r\n")));
    const std::string hex = text(tfHex);
    EXPECT_THAT(hex, testing::StartsWith("\\\\ Size=" + size + "\r\n0x89,0x50,"));
    EXPECT_EQ(Split(hex, '\n')[1].size(), 15 * 5 + 1);

    EXPECT_EQ(text(tfHex, ioCUR), hex);
    EXPECT_TRUE(io.AbortFlag());

    image.Assign(Solid(3, 1, clWhite));
    image.SetPixelRGB(0, 0, MakeRGB(0, 0, 0));
    image.SetPixelRGB(1, 0, MakeRGB(90, 90, 90));
    EXPECT_EQ(text(tfCharacterPicture), "W* \r\n");
}

}  // namespace
}  // namespace reelpost::image
