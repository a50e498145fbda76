#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/flash_sound.h"
#include "movie/media/jpeg_baseline.h"
#include "movie/shape.h"
#include "platform/base/file_stream.h"
#include "platform/base/xml_document.h"
#include "platform/base/zlib_stream.h"
#include "saved_movie.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"
#include "swf/tags/define_shape.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::movie {
namespace {

using swf::scPix;
using test::OutputOf;
using test::RunCommand;
using test::TempFolder;

/// A small picture with colours in every channel, grey steps and a few transparent pixels.
Path MakeSource(const TempFolder& folder, bool with_alpha, int colors = 0) {
    const Path source = folder / "source.png";
    std::vector<std::string> arguments{"convert", "-size",    "13x7",     "gradient:#ff2000-#1040ff",
                                       "(",       "-size",    "13x7",     "gradient:",
                                       "-rotate", "90",       "-resize",  "13x7!",
                                       ")",       "-compose", "multiply", "-composite"};
    if (colors > 0) arguments.insert(arguments.end(), {"-dither", "None", "-colors", std::to_string(colors)});
    if (with_alpha)
        arguments.insert(arguments.end(),
                         {"(", "+clone", "-alpha", "off", "-fill", "white", "-colorize", "100", "-fill", "black",
                          "-draw", "rectangle 2,2 5,4", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite"});
    arguments.push_back(source.string());
    OutputOf(arguments);
    return source;
}

/// The movie's first lossless bitmap in RGBA, as a script that follows the published format reads it.
std::string PictureInMovie(TFlashMovie& movie, const TempFolder& folder) {
    const Path swf = SavedMovie(movie, folder);
    return OutputOf({"python3", (test::SourceFolder() / "tests/movie/swf_bitmap.py").string(), swf.string()});
}

std::string Rgba(const Path& picture) { return OutputOf({"convert", picture.string(), "-depth", "8", "rgba:-"}); }

/// Pixels whose alpha is 0 compare equal whatever their colour; `bits` is the precision that counts.
std::string Comparable(std::string rgba, int bits = 8) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
        for (size_t c = i; c < i + 3; ++c) rgba[c] = char(uint8_t(rgba[c]) >> (8 - bits));
    }
    return rgba;
}

struct BmpCase {
    std::string name;
    std::vector<std::string> options;
    bool alpha = false;
    int colors = 0;
    /// ImageMagick's name of the header kind.
    std::string writer;
    /// Players know 5 bits a channel at 16 bits per pixel.
    int bits = 8;
};

class BmpImage : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpImage, LandsInTheMovieAsTheSourceShowsIt) {
    const BmpCase& param = GetParam();
    TempFolder folder;
    const Path source = MakeSource(folder, param.alpha, param.colors);
    const Path bmp = folder / "picture.bmp";
    std::vector<std::string> arguments{"convert", source.string()};
    arguments.insert(arguments.end(), param.options.begin(), param.options.end());
    arguments.push_back(param.writer + bmp.string());
    OutputOf(arguments);

    TFlashMovie movie(0, 0, 13, 7, 12, scPix);
    movie.CheckImageAlpha = param.alpha;
    TFlashImage& image = movie.AddImage(bmp.string());
    EXPECT_EQ(image.Width(), 13);
    EXPECT_EQ(image.Height(), 7);
    EXPECT_EQ(Comparable(PictureInMovie(movie, folder), param.bits), Comparable(Rgba(bmp), param.bits));
}

INSTANTIATE_TEST_SUITE_P(
    EveryDepth, BmpImage,
    testing::Values(BmpCase{"TrueColor24", {"-type", "TrueColor"}},
                    BmpCase{"TopDown24", {"-type", "TrueColor", "-define", "bmp:top-down=true"}},
                    BmpCase{"Bgra32", {"-define", "bmp:format=bmp4"}, true},
                    BmpCase{"Palette8", {"-type", "Palette"}, false, 40, "BMP3:"},
                    BmpCase{"Rle8", {"-type", "Palette", "-compress", "RLE"}, false, 40, "BMP3:"},
                    BmpCase{"Palette4", {"-type", "Palette", "-colors", "12"}, false, 12, "BMP3:"},
                    BmpCase{"Rle4", {"-type", "Palette", "-colors", "12", "-compress", "RLE"}, false, 12, "BMP3:"},
                    BmpCase{"Bilevel1", {"-type", "Bilevel"}, false, 0, "BMP3:"},
                    BmpCase{"Rgb565", {"-define", "bmp:subtype=RGB565"}, false, 0, "", 5},
                    BmpCase{"Rgb555", {"-define", "bmp:subtype=RGB555"}},
                    BmpCase{"Core12", {"-type", "TrueColor"}, false, 0, "BMP2:"},
                    BmpCase{"CorePalette12", {"-type", "Palette"}, false, 40, "BMP2:"},
                    BmpCase{"Header40", {"-type", "TrueColor"}, false, 0, "BMP3:"},
                    BmpCase{"Header108", {"-type", "TrueColor", "-define", "bmp:format=bmp4"}},
                    BmpCase{"Header124", {"-type", "TrueColor"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace reelpost::movie

namespace reelpost::movie {
namespace {

std::string DecodedByFfmpeg(const Path& file) {
    return OutputOf(
        {"ffmpeg", "-v", "error", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
}

struct JpegCase {
    std::string name;
    std::vector<std::string> options;
};

class JpegImage : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegImage, IsBaselineDataThatDecodesAsTheSource) {
    TempFolder folder;
    const Path jpeg = folder / "picture.jpg";
    std::vector<std::string> arguments{"convert", "-size", "40x24", "plasma:fractal", "-seed", "3"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.push_back(jpeg.string());
    OutputOf(arguments);

    TFlashMovie movie(0, 0, 40, 24, 12, scPix);
    movie.SetCompressed(false);
    TFlashImage& image = movie.AddImage(jpeg.string());
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 24);
    const Path swf = SavedMovie(movie, folder);
    const std::string bytes = folder.Read("movie.swf");
    // The tag's data is framed by an empty image, then a baseline file.
    EXPECT_NE(bytes.find("\xFF\xD9\xFF\xD8\xFF\xD8"), std::string::npos);
    EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);
    EXPECT_EQ(DecodedByFfmpeg(swf), DecodedByFfmpeg(jpeg));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegImage,
                         testing::Values(JpegCase{"Baseline", {"-quality", "85"}},
                                         JpegCase{"Progressive", {"-interlace", "Plane"}},
                                         JpegCase{"Grey", {"-colorspace", "Gray"}},
                                         JpegCase{"GreyProgressive", {"-colorspace", "Gray", "-interlace", "Plane"}}),
                         [](const auto& info) { return info.param.name; });

TEST(JpegImage, ProgressiveKeptAsItIsStillHasItsSize) {
    TempFolder folder;
    const Path jpeg = folder / "picture.jpeg";
    OutputOf({"convert", "-size", "33x17", "plasma:", "-interlace", "Plane", jpeg.string()});
    TFlashMovie movie(0, 0, 33, 17, 12, scPix);
    TFlashImage image(&movie);
    image.SetConvertProgressive(false);
    image.LoadFromFile(jpeg.string());
    EXPECT_EQ(image.Kind(), TFlashImage::dkJpegFile);
    EXPECT_EQ(image.Width(), 33);
    EXPECT_EQ(image.Height(), 17);
    image.SetConvertProgressive(true);
    EXPECT_EQ(image.Kind(), TFlashImage::dkJpegBaseline);
}

/// A JPEG segment: its marker, then its length and content.
std::string Segment(uint8_t marker, std::string_view content) {
    const size_t length = content.size() + 2;
    return std::string{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)} + std::string(content);
}

/// What a camera and a photo program add to a picture: its place, its author, a comment, and data after its end.
std::string WithPhotoDescription(const std::string& jpeg) {
    using namespace std::string_literals;
    const std::string described =
        Segment(0xE1, "Exif\0\0GPS 48.8584 N 2.2945 E"s) +
        Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<dc:creator>Jo Private</dc:creator>"s) +
        Segment(0xED, "Photoshop 3.0\08BIM\x04\x04 by-line Jo Private"s) + Segment(0xFE, "Holiday at 12 Rue Secrete") +
        Segment(0xE2, "APP2 is not a description") + Segment(0xEE, "Adobe\0\x64\0\0\0\0\x01"s);
    // Behind the coloured picture's own APP0.
    const size_t app0_end = 4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5]));
    return jpeg.substr(0, app0_end) + described + jpeg.substr(app0_end, jpeg.size() - app0_end - 2) +
           Segment(0xFE, "after the scans, Jo Private") + "\xFF\xD9trailer: Jo Private";
}

/// An uncompressed movie of the JPEG kept as it is, so that segments between its scans reach the movie's data too.
Path MovieOfJpegAsItIs(const TempFolder& folder, const Path& jpeg) {
    TFlashMovie movie(0, 0, 40, 24, 12, scPix);
    movie.SetCompressed(false);
    TFlashImage& image = movie.AddImage("");
    image.SetConvertProgressive(false);
    image.LoadFromFile(jpeg.string());
    return SavedMovie(movie, folder);
}

TEST(JpegImage, LeavesWhatDescribesThePhotoOutOfTheMovie) {
    TempFolder folder;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Path plain = folder / "plain.jpg", photo = folder / "photo.jpg";
        std::vector<std::string> arguments{"convert", "-size", "40x24", "plasma:fractal", "-seed", "3", "-strip"};
        if (progressive) arguments.insert(arguments.end(), {"-interlace", "Plane"});
        arguments.push_back(plain.string());
        OutputOf(arguments);
        folder.Write(photo.filename(), WithPhotoDescription(folder.Read(plain.filename())));

        const Path swf = MovieOfJpegAsItIs(folder, photo);
        const std::string bytes = folder.Read(swf.filename());
        EXPECT_EQ(bytes.find("Jo Private"), std::string::npos);
        EXPECT_EQ(bytes.find("GPS"), std::string::npos);
        EXPECT_EQ(bytes.find("Secrete"), std::string::npos);
        EXPECT_NE(bytes.find("JFIF"), std::string::npos);
        EXPECT_NE(bytes.find("APP2 is not a description"), std::string::npos);
        EXPECT_NE(bytes.find("Adobe"), std::string::npos);
        EXPECT_EQ(DecodedByFfmpeg(swf), DecodedByFfmpeg(plain));
    }
}

TEST(JpegImage, LeavesWhatDescribesThePhotoOutOfOddAndDamagedDataToo) {
    TempFolder folder;
    const Path plain = folder / "plain.jpg";
    OutputOf({"convert", "-size", "16x8", "plasma:fractal", "-seed", "5", "-strip", plain.string()});
    const std::string jpeg = folder.Read("plain.jpg");
    const std::string secret = Segment(0xFE, "Jo Private");
    const size_t app0_end = 4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5]));
    const std::string head = jpeg.substr(0, app0_end), rest = jpeg.substr(app0_end);
    struct Case {
        std::string_view name;
        std::string bytes;
        bool decodes_as_plain;
    };
    const Case cases[] = {
        {"fill bytes before a marker", head + "\xFF\xFF" + secret + rest, true},
        {"a second picture after the first", jpeg + "\xFF\xD8" + secret + jpeg.substr(2), true},
        {"no end of picture, and a comment cut short", jpeg.substr(0, jpeg.size() - 2) + secret.substr(0, 9), false},
        {"text after the end of the picture", jpeg + "Jo Private", true},
        {"a mark with nothing after it", jpeg.substr(0, jpeg.size() - 2) + secret + "\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path swf = MovieOfJpegAsItIs(folder, folder.Write("photo.jpg", c.bytes));
        // Also what is left of a segment cut short.
        EXPECT_EQ(folder.Read(swf.filename()).find("Jo P"), std::string::npos);
        if (c.decodes_as_plain) {
            EXPECT_EQ(DecodedByFfmpeg(swf), DecodedByFfmpeg(plain));
        }
    }
}

// Made baseline, a progressive picture is held whole and each of its scans passes over all of it: a few bytes could
// declare gigabytes and minutes of work. Its scans are counted before any of it is allocated.
TEST(JpegImage, ProgressiveBeyondWhatItsBytesCanHoldIsRefused) {
    TempFolder folder;
    const auto progressive = [&](int side, bool colour = false) {
        OutputOf({"convert", "-size", std::to_string(side) + "x" + std::to_string(side), "xc:#5a8cc8", "-colorspace",
                  colour ? "sRGB" : "Gray", "-sampling-factor", "1x1", "-interlace", "Plane",
                  (folder / "p.jpg").string()});
        return folder.Read("p.jpg");
    };
    const auto with_side = [](std::string jpeg, uint16_t side) {
        const size_t frame = jpeg.find("\xFF\xC2");
        for (size_t field : {5, 7}) jpeg[frame + field] = char(side >> 8), jpeg[frame + field + 1] = char(side);
        return jpeg;
    };
    const auto with_scans = [](std::string jpeg, int scans) {
        const size_t last = jpeg.rfind("\xFF\xDA"), end = jpeg.rfind("\xFF\xD9");
        const std::string scan = jpeg.substr(last, end - last);
        std::string copies;
        for (int i = 0; i < scans; ++i) copies += scan;
        return jpeg.insert(end, copies);
    };
    const std::string small = progressive(64), large = progressive(5792), colour = progressive(5792, true);
    const struct {
        std::string name, bytes, reason;
    } cases[] = {
        {"65000 squared", with_side(small, 65000), "JPEG data: too large (65000 x 65000 pixels)"},
        {"12000 squared", with_side(small, 12000), "JPEG data: too few bytes for a picture of 12000 x 12000 pixels"},
        {"256 scans of 5792 squared", with_scans(large, 250), "JPEG data: too many scans for the size of the picture"},
        {"256 scans of 5792 squared in colour", with_scans(colour, 246),
         "JPEG data: too many scans for the size of the picture"},
        {"257 scans of 64 squared", with_scans(small, 257), "JPEG data: too many scans for the size of the picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteSpan bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        test::ExpectCostWithin(test::CostOf([&] {
                                   EXPECT_THAT([&] { ToBaseline(bytes); },
                                               testing::ThrowsMessage<EJPEGError>(testing::StrEq(c.reason)));
                               }),
                               100 << 20, 1 + 0.3 * double(bytes.size()) / 1e6);
    }
    const std::string allowed = with_scans(small, 200);
    EXPECT_NO_THROW(ToBaseline({reinterpret_cast<const uint8_t*>(allowed.data()), allowed.size()}));
}

TEST(JpegImage, CmykIsRefused) {
    TempFolder folder;
    const Path jpeg = folder / "cmyk.jpg";
    OutputOf({"convert", "-size", "8x8", "xc:orange", "-colorspace", "CMYK", jpeg.string()});
    TFlashMovie movie(0, 0, 8, 8, 12, scPix);
    EXPECT_THROW(movie.AddImage(jpeg.string()), EJPEGError);
}

TEST(JpegImage, WithAnAlphaBitmapBecomesJpeg3) {
    TempFolder folder;
    const Path jpeg = folder / "picture.jpg";
    OutputOf({"convert", "-size", "6x4", "xc:teal", jpeg.string()});
    // Bottom-up rows: the file's first row is the picture's last.
    TBMPReader alpha;
    alpha.SetSize(6, 4, 8);
    Bytes expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) alpha.SetPixelIndex(3 - y, x, 40 * y + x), expected.push_back(40 * y + x);
    TMemoryStream alpha_file;
    alpha.SaveToStream(alpha_file);
    alpha_file.SetPosition(0);
    TFlashMovie movie(0, 0, 6, 4, 12, scPix);
    movie.SetCompressed(false);
    TFlashImage& image = movie.AddImage(jpeg.string());
    image.LoadAlphaFromStream(alpha_file);
    EXPECT_EQ(Bytes(image.GetAlphaStream().Data().begin(), image.GetAlphaStream().Data().end()), expected);
    SavedMovie(movie, folder);
    EXPECT_EQ(movie.Version(), 5);
    const std::string bytes = folder.Read("movie.swf");
    // DefineBitsJPEG3, code 35, in the long form.
    EXPECT_NE(bytes.find(std::string("\xFF\x08", 2)), std::string::npos);

    TBMPReader wrong_size;
    wrong_size.SetSize(5, 4, 8);
    EXPECT_THROW(image.SetAlphaFromBitmap(wrong_size), EInvalidOperation);
}

struct MaskCase {
    std::string name;
    std::vector<std::string> options;
};

class AlphaMask : public testing::TestWithParam<MaskCase> {};

/// A grey mask as a drawing program writes it, over a picture and over a JPEG: the alpha of each pixel is the grey
/// that ImageMagick reads in the mask.
TEST_P(AlphaMask, GivesEachPixelTheMasksGrey) {
    TempFolder folder;
    const Path mask = folder / "mask.bmp";
    std::vector<std::string> arguments{"convert", "-size", "13x7", "gradient:white-black"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.push_back("BMP3:" + mask.string());
    OutputOf(arguments);
    const std::string grey = OutputOf({"convert", mask.string(), "-depth", "8", "gray:-"});

    const Path bmp = folder / "picture.bmp";
    OutputOf({"convert", MakeSource(folder, false).string(), "-type", "TrueColor", bmp.string()});
    std::string expected = Rgba(bmp);
    for (size_t i = 0; i < grey.size(); ++i) expected[4 * i + 3] = grey[i];
    TFlashMovie movie(0, 0, 13, 7, 12, scPix);
    movie.AddImage(bmp.string()).LoadAlphaFromFile(mask.string());
    EXPECT_EQ(Comparable(PictureInMovie(movie, folder)), Comparable(expected));

    const Path jpeg = folder / "picture.jpg";
    OutputOf({"convert", "-size", "13x7", "xc:teal", jpeg.string()});
    TFlashMovie jpeg_movie(0, 0, 13, 7, 12, scPix);
    TFlashImage& image = jpeg_movie.AddImage(jpeg.string());
    image.LoadAlphaFromFile(mask.string());
    EXPECT_EQ(std::string(image.GetAlphaStream().Data().begin(), image.GetAlphaStream().Data().end()), grey);
}

INSTANTIATE_TEST_SUITE_P(PaletteDepths, AlphaMask,
                         testing::Values(MaskCase{"SevenLevelsIn4Bits", {"-type", "Palette"}},
                                         MaskCase{"ThreeLevelsIn4Bits", {"-colors", "3", "-type", "Palette"}},
                                         MaskCase{"NoiseIn8Bits",
                                                  {"+noise", "Random", "-colorspace", "Gray", "-colors", "40", "-type",
                                                   "Palette"}},
                                         MaskCase{"Bilevel", {"-type", "Bilevel"}}),
                         [](const auto& info) { return info.param.name; });

TEST(Image, APaletteEntryMadeTransparentAfterThePictureWasFreedIsTransparentInTheMovie) {
    TBMPReader picture;
    picture.SetSize(2, 1, 8);
    picture.SetPaletteEntry(0, 0xFF0000FF);
    picture.SetPaletteEntry(1, 0xFF00FF00);
    picture.ScanLine(0)[1] = 1;
    for (const bool by_color : {false, true}) {
        TFlashMovie movie(0, 0, 2, 1, 12, scPix);
        TFlashImage& image = movie.AddImage({});
        image.LoadFromBitmap(picture);
        image.FreeBitmap();
        if (by_color) {
            image.SetAlphaColor(0x0000FF00);
        } else {
            image.SetAlphaIndex(1, 0);
        }
        TempFolder folder;
        const std::string rgba = PictureInMovie(movie, folder);
        ASSERT_EQ(rgba.size(), 8u) << by_color;
        EXPECT_EQ(uint8_t(rgba[3]), 255) << by_color;
        EXPECT_EQ(uint8_t(rgba[7]), 0) << "the green entry; by colour " << by_color;
    }
}

TEST(Image, UnknownFormatsAreRefusedByName) {
    const test::TempFolder folder;
    TFlashMovie movie(0, 0, 8, 8, 12, scPix);
    try {
        movie.AddImage(folder.Write("picture.gif", "GIF89a").string());
        FAIL();
    } catch (const EInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "Image format \"GIF\" not supported!");
    }
    TFlashImage image(&movie);
    EXPECT_THROW(image.LoadAlphaFromFile(folder.Write("alpha.png", "\x89PNG").string()), EInvalidOperation);
    // A file that is not there is said so before its name is judged.
    for (const char* name : {"gone.gif", "gone.bmp", "gone"}) {
        EXPECT_THROW(movie.AddImage((folder / name).string()), EFOpenError) << name;
        EXPECT_THROW(image.LoadAlphaFromFile((folder / name).string()), EFOpenError) << name;
    }
    EXPECT_THROW(image.LoadAlphaFromFile(folder.Root().string()), EFOpenError);
}

TEST(Image, ImagesAndSoundsMoveToTheStartWithTheOtherDefinitions) {
    TFlashMovie movie(0, 0, 8, 8, 12, scPix);
    movie.StartSound(1);
    movie.ShowFrame();
    TFlashImage& image = movie.AddImage("");
    movie.ShowFrame();
    TFlashSound& sound = movie.AddSound("");
    movie.ShowFrame();
    movie.MoveResources(0, 0, -1);
    const swf::ObjectList& objects = movie.ObjectList();
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects[0].get(), &image);
    EXPECT_EQ(objects[1].get(), &sound);
    EXPECT_EQ(swf::CodeOf(*objects[2]), swf::tagStartSound);
    EXPECT_EQ(swf::CodeOf(*objects[3]), swf::tagShowFrame);
}

TEST(Image, PlacedFromItsDescriptionAsAShapeThatItFills) {
    TempFolder folder;
    TBMPReader picture;
    picture.SetSize(6, 4, 24);
    picture.FillColor(0x204060);
    TMemoryStream bytes;
    picture.SaveToStream(bytes);
    const Path bmp = folder.Write("picture.bmp", std::string(bytes.Data().begin(), bytes.Data().end()));

    TFlashMovie movie(0, 0, 40, 30, 12, scPix);
    movie.SetCompressed(false);
    TFlashImage& image = movie.AddImage(bmp.string());
    swf::TXMLReadWriteSettings settings;
    image.ReadFromXML(ParseXml(R"(<Image Depth="2" XMin="10" YMin="4"/>)"), settings);
    movie.ShowFrame();
    const MovieTags tags(movie);
    std::vector<int> codes;
    for (const swf::TSWFTagInfo& entry : tags.Tags()) codes.push_back(entry.Code);
    ASSERT_EQ(tags.All<swf::TSWFDefineShape>().size(), 1u);
    ASSERT_EQ(tags.All<swf::TSWFPlaceObject2>().size(), 1u);
    const swf::TSWFDefineShape* shape = tags.All<swf::TSWFDefineShape>()[0];
    const swf::TSWFPlaceObject2* placement = tags.All<swf::TSWFPlaceObject2>()[0];
    EXPECT_THAT(codes, testing::ElementsAre(swf::tagDefineBitsLossless, shape->TagCode, swf::tagPlaceObject2,
                                            swf::tagShowFrame, swf::tagEnd));
    ASSERT_EQ(shape->FillStyles.size(), 1u);
    const auto* fill = dynamic_cast<const swf::TSWFImageFill*>(shape->FillStyles[0].get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->ImageId, image.GetCharacterId());
    // Twenty twips a pixel, and the correction that players before version 8 need.
    EXPECT_NEAR(fill->Matrix.GetScaleX(), 20.0037, 1e-4);
    EXPECT_NEAR(fill->Matrix.GetScaleY(), 20.0037, 1e-4);
    EXPECT_EQ(fill->Matrix.GetRec().TranslateX, -5);
    EXPECT_EQ(fill->Matrix.GetRec().TranslateY, -5);
    EXPECT_EQ(placement->Depth, 2);
    EXPECT_EQ(placement->CharacterId, shape->ShapeId);
    ASSERT_TRUE(placement->Matrix.has_value());
    EXPECT_EQ(placement->Matrix->GetRec().TranslateX, 200);
    EXPECT_EQ(placement->Matrix->GetRec().TranslateY, 80);

    // An image defined after its shape moves in front of it.
    TFlashMovie later(0, 0, 40, 30, 12, scPix);
    TFlashShape& first = later.AddShape();
    TFlashImage& second = later.AddImage(bmp.string());
    TFlashShape& filled = later.AddShapeImage(second);
    EXPECT_EQ(later.ObjectList()[0].get(), &first);
    EXPECT_EQ(later.ObjectList()[1].get(), &second);
    EXPECT_EQ(later.ObjectList()[2].get(), &filled);
    TFlashImage empty(&later);
    EXPECT_THROW(later.AddShapeImage(empty), EInvalidOperation);
}

}  // namespace
}  // namespace reelpost::movie
