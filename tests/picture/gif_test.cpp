#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "picture/gif_coding.h"
#include "picture/gif_color_reduction.h"
#include "picture/gif_exception.h"
#include "picture/gif_painter.h"
#include "picture/gif_picture.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "support/command.h"
#include "support/gif_of_code_size.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"

namespace reelpost::picture {
namespace {

constexpr TColor kKey = RGB(255, 0, 255);

Bytes Saved(const TGIFPicture& image) {
    TMemoryStream out;
    image.SaveToStream(out);
    return out.Take();
}

void Load(TGIFPicture& image, ByteSpan bytes) {
    ViewStream in(bytes);
    image.LoadFromStream(in);
}

/// ImageMagick's frames, composed the way an animation shows them, as RGBA rows of its canvas.
struct Coalesced {
    int width = 0, height = 0;
    std::vector<Bytes> frames;
};

Coalesced CoalescedByImageMagick(const std::string& file) {
    Coalesced result;
    // It warns of indexes outside the table, and fails then, but reads the file all the same.
    std::istringstream(test::RunCommand({"identify-im6", "-format", "%W %H\\n", file}).output) >> result.width >>
        result.height;
    const std::string rgba = test::RunCommand({"convert-im6", file, "-coalesce", "rgba:-"}).output;
    const size_t size = size_t{4} * result.width * result.height;
    for (size_t at = 0; size > 0 && at + size <= rgba.size(); at += size)
        result.frames.emplace_back(rgba.begin() + at, rgba.begin() + at + size);
    return result;
}

/// What shows where no frame has painted: the GIF's background colour when it has one.
TColor Backdrop(TGIFPicture& image) {
    const TGIFGlobalColorMap& colors = image.GlobalColorMap();
    return image.Header().BackgroundIndex < colors.Count() ? colors.Colors()[image.Header().BackgroundIndex] : kKey;
}

/// How many pixels of our composition of every frame differ from ImageMagick's within its canvas (a frame beyond
/// the logical screen grows ours); its transparent pixels must show the backdrop.
int64_t DifferencesFromCoalesce(TGIFPicture& image, const Coalesced& theirs) {
    const int count = image.Images().Count();
    EXPECT_EQ(static_cast<int>(theirs.frames.size()), count);
    EXPECT_LE(theirs.width, image.Width());
    EXPECT_LE(theirs.height, image.Height());
    const TColor backdrop = Backdrop(image);
    int64_t differences = 0;
    for (int i = 0; i < std::min<int>(theirs.frames.size(), count); ++i) {
        const TBitmap ours = ComposeFrame(image, i, backdrop);
        for (int y = 0; y < std::min(theirs.height, image.Height()); ++y) {
            const uint8_t* row = ours.ScanLine(y);
            for (int x = 0; x < std::min(theirs.width, image.Width()); ++x) {
                const uint8_t* pixel = theirs.frames[i].data() + 4 * (int64_t{y} * theirs.width + x);
                const TColor mine = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                differences += mine != (pixel[3] == 0 ? backdrop : RGB(pixel[0], pixel[1], pixel[2]));
            }
        }
    }
    return differences;
}

int TotalDelay(const TGIFPicture& image) {
    int total = 0;
    for (const auto& frame : image.Images()) total += frame->Delay();
    return total;
}

TEST(GifSamples, ComposeAsImageMagickDoesBeforeAndAfterOptimizing) {
    // ImageMagick refuses these.
    const std::set<std::string> skipped{
        "image-zero-height", "image-zero-size", "image-zero-width",   "unknown-extension", "max-height", "max-size",
        "max-width",         "overflow-codes",  "overflow-codes-max", "zero-size",         "zero-width"};
    int tried = 0;
    for (const Path& file : test::SampleFiles("gif")) {
        if (skipped.contains(file.stem().string())) continue;
        SCOPED_TRACE(file.filename().string());
        TGIFPicture image;
        image.LoadFromFile(file);
        const Coalesced theirs = CoalescedByImageMagick(file.string());
        EXPECT_EQ(DifferencesFromCoalesce(image, theirs), 0);
        const int delay = TotalDelay(image);
        image.Optimize({gofCrop, gofMerge, gofCleanup, gofSortColorMaps}, grmNone, 8, gdkNearest);
        EXPECT_EQ(TotalDelay(image), delay);
        if (file.stem() == "invalid-code" || file.stem() == "invalid-colors") {
            // Their pixels refer to entries beyond the table, which no GIF may be written with.
            EXPECT_THROW(Saved(image), GIFException);
            continue;
        }
        const test::CommandResult saved = test::RunCommand({"giftext", "/dev/stdin"}, AsText(Saved(image)));
        EXPECT_EQ(saved.status, 0) << saved.errors;
        TGIFPicture back;
        Load(back, Saved(image));
        if (back.Images().Count() == static_cast<int>(theirs.frames.size())) {
            EXPECT_EQ(DifferencesFromCoalesce(back, theirs), 0) << "after optimizing";
        }
        ++tried;
    }
    if (tried == 0) GTEST_SKIP() << "no sample files";
}

TEST(GifSamples, RefusesWithTheClassMessage) {
    for (auto [name, message] : {std::pair{"unknown-extension", "Unknown extension type"},
                                 {"overflow-codes", "Invalid minimum code size"},
                                 {"overflow-codes-max", "Invalid minimum code size"}}) {
        const Path file = test::SourceFolder().parent_path() / "shared/samples/gif" / (std::string(name) + ".gif");
        if (!std::filesystem::exists(file)) GTEST_SKIP();
        TGIFPicture image;
        try {
            image.LoadFromFile(file);
            ADD_FAILURE() << name << " loaded";
        } catch (const GIFException& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

/// A picture of one frame with `bits` bits of colour: noise, or long runs.
std::unique_ptr<TGIFPicture> Pattern(int bits, bool noise, bool interlaced, int width = 301, int height = 203) {
    auto image = std::make_unique<TGIFPicture>();
    auto frame = std::make_unique<TGIFSubImage>(image.get());
    frame->SetBounds(0, 0, width, height);
    const int colors = 1 << bits;
    for (int i = 0; i < colors; ++i) image->GlobalColorMap().Add(RGB(i * 37, 255 - i, i * 91));
    std::minstd_rand random(bits);
    for (int64_t i = 0; i < frame->DataSize(); ++i) frame->Data()[i] = noise ? random() % colors : i / 1000 % colors;
    frame->SetInterlaced(interlaced);
    image->Add(std::move(frame));
    return image;
}

TEST(GifEncoders, DecodeExactlyInImageMagickAndGiflib) {
    for (TGIFEncoding encoding : {gecLZW, gecRLE}) {
        for (int bits = 1; bits <= 8; ++bits) {
            for (bool noise : {false, true}) {
                for (bool interlaced : {false, true}) {
                    SCOPED_TRACE(testing::Message() << encoding << " " << bits << " bits, noise " << noise
                                                    << ", interlaced " << interlaced);
                    auto image = Pattern(bits, noise, interlaced);
                    image->Encoding = encoding;
                    const Bytes file = Saved(*image);
                    const std::string rgb = test::OutputOf({"convert-im6", "gif:-", "rgb:-"}, AsText(file));
                    const TGIFSubImage& frame = *image->Images()[0];
                    ASSERT_EQ(rgb.size(), 3 * size_t(frame.DataSize()));
                    int64_t wrong = 0;
                    for (int64_t i = 0; i < frame.DataSize(); ++i) {
                        const TColor color = image->GlobalColorMap().Colors()[frame.Data()[i]];
                        wrong += RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]) != color;
                    }
                    EXPECT_EQ(wrong, 0);
                    EXPECT_EQ(test::RunCommand({"giftext", "/dev/stdin"}, AsText(file)).status, 0);
                    TGIFPicture back;
                    Load(back, file);
                    EXPECT_TRUE(std::equal(frame.Data(), frame.Data() + frame.DataSize(), back.Images()[0]->Data()));
                }
            }
        }
    }
}

TEST(GifDecoder, StopsAfterTheFrameWhateverItsDataHolds) {
    // Frame 0's data ends early with an end code and then carries one surplus sub-block; frame 1 must survive.
    auto image = Pattern(2, true, false, 8, 8);
    image->Add(*image->Images()[0]);
    Bytes file = Saved(*image);
    const size_t first_data = 6 + 7 + 12 + 10;
    ASSERT_EQ(file[first_data - 10], ',');
    // Minimum size 2: clear 4, end 5 in three-bit codes; then a surplus block.
    const Bytes early{2, 2, 0x2C, 0x01, 3, 1, 2, 3, 0};
    size_t end = first_data + 1;
    while (file[end] != 0) end += file[end] + 1;
    file.erase(file.begin() + first_data, file.begin() + end + 1);
    file.insert(file.begin() + first_data, early.begin(), early.end());
    TGIFPicture back;
    Load(back, file);
    ASSERT_EQ(back.Images().Count(), 2);
    EXPECT_TRUE(std::equal(image->Images()[1]->Data(), image->Images()[1]->Data() + 64, back.Images()[1]->Data()));
}

TEST(GifDecoder, TakesTheCodeSizeTheFileGivesUpToTwelveBitCodes) {
    std::vector<uint8_t> indexes(150 * 90);
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = i / 7 + i * i % 3;
    for (int code_size : {8, 9, 10, 11, 12}) {
        SCOPED_TRACE(code_size);
        TGIFPicture image;
        try {
            Load(image, AsBytes(test::GifOfCodeSize(code_size, 150, 90, indexes)));
            EXPECT_LT(code_size, 12);
            ASSERT_EQ(image.Images().Count(), 1);
            EXPECT_TRUE(std::equal(indexes.begin(), indexes.end(), image.Images()[0]->Data()));
        } catch (const GIFException& error) {
            EXPECT_EQ(code_size, 12);
            EXPECT_STREQ(error.what(), "Invalid minimum code size");
        }
    }
}

TEST(GifDecoder, RaisesOnACircularTableAndOnLiteralsBeyondAnyColourTable) {
    const struct {
        Bytes data;
        const char* message;
    } kCases[] = {
        // Four-bit codes: clear, 0, then 12 and 11, which lie beyond the table when they come. They make entry 11
        // refer to 12 and entry 12 to 11, a cycle of two that the next 11 walks into.
        {{3, 4, 0x08, 0xBC, 0xB0, 0x09, 0}, "Circular decoder table entry"},
        // Ten-bit codes: clear, the literal 256, end.
        {{9, 4, 0x00, 0x02, 0x14, 0x20, 0}, "Invalid color index"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        TMemoryStream file;
        file.WriteText("GIF89a");
        const uint8_t screen[] = {10, 0, 10, 0, 0x82, 0, 0};
        file.WriteBuffer(screen, sizeof screen);
        file.WriteBytes(Bytes(24, 0));
        const uint8_t descriptor[] = {',', 0, 0, 0, 0, 10, 0, 10, 0, 0};
        file.WriteBuffer(descriptor, sizeof descriptor);
        file.WriteBytes(c.data);
        file.WriteText(";");
        TGIFPicture image;
        file.SetPosition(0);
        try {
            image.LoadFromStream(file);
            ADD_FAILURE() << "loaded";
        } catch (const GIFException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

/// The colour indexes that Pillow reads from a GIF of one frame.
std::string IndexesByPillow(ByteSpan file) {
    const std::string script = R"(
import io, sys
from PIL import Image
image = Image.open(io.BytesIO(sys.stdin.buffer.read()))
sys.stdout.write(" ".join(str(index) for index in image.getdata()))
)";
    return test::OutputOf({"/usr/bin/python3", "-c", script}, AsText(file));
}

// Image data is written as the encoder makes it, whether the frame changed or not: data that another encoder made
// stays readable, and data that only a forgiving decoder reads becomes readable by all.
TEST(GifPicture, SavesAnUnchangedFrameAsAChangedOne) {
    // Three-bit codes: clear, 0, then 7, which lies beyond the table's next entry (6), 1 and end. Read as the next
    // entry, as ImageMagick reads it: 0 0 0 1; Pillow and ffmpeg refuse it.
    const std::string beyond = "GIF89a" + std::string("\x04\0\x01\0\x81\0\0", 7) +
                               std::string("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12) + "," +
                               std::string("\0\0\0\0\x04\0\x01\0\0", 9) + std::string("\x02\x02\xC4\x53\0;", 6);
    const std::string theirs = test::OutputOf(
        {"convert-im6", "-size", "61x37", "gradient:red-blue", "-colors", "100", "-interlace", "GIF", "gif:-"});
    for (const std::string& file : {beyond, theirs}) {
        TGIFPicture unchanged, changed;
        Load(unchanged, AsBytes(file));
        Load(changed, AsBytes(file));
        // Asking for the pixels to write to makes them the frame's own.
        ASSERT_NE(changed.Images()[0]->Data(), nullptr);
        const Bytes saved = Saved(unchanged);
        EXPECT_EQ(saved, Saved(changed));
        const TGIFSubImage& frame = *unchanged.Images()[0];
        std::string indexes;
        for (int64_t i = 0; i < frame.DataSize(); ++i) indexes += (i > 0 ? " " : "") + std::to_string(frame.Data()[i]);
        EXPECT_EQ(IndexesByPillow(saved), indexes);
    }
}

TEST(GifColorMap, SortingByUseKeepsTheBackground) {
    auto image = Pattern(2, false, false, 10, 10);
    image->Header().BackgroundIndex = 3;
    TGIFSubImage& frame = *image->Images()[0];
    std::fill(frame.Data(), frame.Data() + frame.DataSize(), 1);
    const TColor background = image->GetBackgroundColor();
    image->GlobalColorMap().Optimize();
    EXPECT_EQ(image->GetBackgroundColor(), background);
    EXPECT_EQ(frame.Data()[0], 0);
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

/// Soft gradients with grain, as a photograph has.
TBitmap Photograph(int width, int height) {
    TBitmap bitmap(width, height, pf24bit);
    std::minstd_rand random(7);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = (x * 255 / width + random() % 9) & 0xFF;
            row[3 * x + 1] = (y * 255 / height + random() % 9) & 0xFF;
            row[3 * x + 2] = ((x + y) * 127 / (width + height) + 64 + random() % 9) & 0xFF;
        }
    }
    return bitmap;
}

std::string AsPpm(const TBitmap& bitmap) {
    std::string ppm = "P6\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n255\n";
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) ppm += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
    }
    return ppm;
}

/// The mean difference per channel, after both are blurred a little as the eye does.
double MeanError(const TBitmap& source, const std::string& rgb) {
    const int width = source.Width(), height = source.Height();
    const auto at = [&](const auto& read, int x, int y, int c) {
        double sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += read(std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1), c);
        return sum / 9;
    };
    const auto ours = [&](int x, int y, int c) { return double(source.ScanLine(y)[3 * x + 2 - c]); };
    const auto theirs = [&](int x, int y, int c) { return double(uint8_t(rgb[3 * (size_t(y) * width + x) + c])); };
    double total = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) total += std::abs(at(ours, x, y, c) - at(theirs, x, y, c));
    return total / (3.0 * width * height);
}

std::string RgbOf(TBitmap bitmap) {
    bitmap.SetPixelFormat(pf24bit);
    return AsPpm(bitmap).substr(AsPpm(bitmap).size() - 3 * size_t(bitmap.Width()) * bitmap.Height());
}

/// One row of a palette's colours, for ImageMagick's -remap.
std::string PaletteImage(std::span<const TColor> colors, int count) {
    std::string ppm = "P6\n" + std::to_string(count) + " 1\n255\n";
    for (int i = 0; i < count; ++i)
        ppm += {char(GetRValue(colors[i])), char(GetGValue(colors[i])), char(GetBValue(colors[i]))};
    return ppm;
}

TEST(GifColorReduction, StaysAsCloseAsImageMagick) {
    const TBitmap source = Photograph(160, 120);
    const std::string ppm = AsPpm(source);
    test::TempFolder folder;
    for (auto [method, bits, count] : {std::tuple{grmOctree, 8, 256}, {grmOctree, 4, 16}, {grmWebSafe, 8, 216}}) {
        for (TGIFDitherKind dither :
             {gdkNearest, gdkFloydSteinberg, gdkStucki, gdkSierra, gdkJaJuNi, gdkSteveArche, gdkBurkes}) {
            SCOPED_TRACE(testing::Message() << int(method) << " " << count << " colours, dither " << int(dither));
            TBitmap copy(source);
            const auto reduced = ReduceColors(copy, method, dither, nullptr, bits);
            ASSERT_EQ(reduced->PixelFormat(), pf8bit);
            const Path palette = folder.Write("palette.ppm", PaletteImage(reduced->Palette(), count));
            const std::string theirs =
                test::OutputOf({"convert-im6", "ppm:-", "-dither", dither == gdkNearest ? "None" : "FloydSteinberg",
                                "-remap", palette.string(), "rgb:-"},
                               ppm);
            const double ours = MeanError(source, RgbOf(*reduced)), peer = MeanError(source, theirs);
            // Octree palettes are looked up through a cache of 15-bit colours, and the web-safe lookup takes
            // (v + 3) div 51 rather than the nearest level, so neither quite reaches ImageMagick's nearest colours.
            EXPECT_LE(ours, peer * (method == grmWebSafe ? 2.2 : 1.5));
            if (dither != gdkNearest) {
                TBitmap again(source);
                EXPECT_LT(ours, MeanError(source, RgbOf(*ReduceColors(again, method, gdkNearest, nullptr, bits))));
            }
        }
    }
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

TEST(GifColorReduction, LookupsGiveTheirEntries) {
    TNetscapeColorLookup web;
    TMonochromeLookup mono;
    struct Case {
        TColorLookup& lookup;
        TColor in;
        int index;
        TColor out;
    };
    for (const Case& c : {Case{web, RGB(255, 128, 0), 192, RGB(255, 102, 0)},
                          Case{mono, RGB(128, 128, 128), 1, clWhite}, Case{mono, RGB(127, 127, 127), 0, clBlack}}) {
        int r, g, b;
        EXPECT_EQ(c.lookup.Lookup(GetRValue(c.in), GetGValue(c.in), GetBValue(c.in), r, g, b), c.index);
        EXPECT_EQ(RGB(r, g, b), c.out);
    }
}

TEST(GifColorReduction, OctreeKeepsFewColoursAsTheyAre) {
    TBitmap three(3, 1, pf24bit);
    three.WriteArgb(0, 0, std::array<uint32_t, 3>{0xFF102030, 0xFF405060, 0xFF708090});
    TBitmap copy(three);
    copy.SetPixelFormat(pf32bit);
    const HPALETTE palette = CreateOptimizedPaletteFromSingleBitmap(copy, 256, 8, false);
    ASSERT_EQ(palette->Count(), 256);
    std::vector<TColor> first = palette->Colors();
    first.resize(3);
    EXPECT_THAT(first,
                testing::UnorderedElementsAre(RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60), RGB(0x70, 0x80, 0x90)));
    EXPECT_EQ(palette->Entries()[3], (TPaletteEntry{0, 0, 0, 4}));
    EXPECT_EQ(copy.PixelFormat(), pf24bit);
    // Without reduction the copy is 24-bit and the source keeps its format.
    TBitmap source(2, 2, pf32bit);
    EXPECT_EQ(ReduceColors(source, grmNone, gdkNearest, nullptr, 8)->PixelFormat(), pf24bit);
    EXPECT_EQ(source.PixelFormat(), pf32bit);
}

TEST(GifColorReduction, DithersAColumnOfOnePixel) {
    const TBitmap column = Photograph(1, 9);
    for (int kind = gdkNearest; kind <= gdkBurkes; ++kind) {
        TBitmap copy(column);
        const auto reduced = ReduceColors(copy, grmWebSafe, TGIFDitherKind(kind), nullptr, 8);
        EXPECT_EQ(reduced->Height(), 9);
    }
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

struct FrameSpec {
    TRect bounds;
    std::vector<uint8_t> pixels;  // one value fills the frame
    int disposal = 1;
    int delay = 0;
    int transparent = -1;
};

/// A 4 x 4 picture over red, green, blue and white.
std::unique_ptr<TGIFPicture> Animation(const std::vector<FrameSpec>& specs) {
    auto image = std::make_unique<TGIFPicture>();
    for (TColor color : {clRed, clLime, clBlue, clWhite}) image->GlobalColorMap().Add(color);
    image->Header().Width = image->Header().Height = 4;
    for (const FrameSpec& spec : specs) {
        auto frame = std::make_unique<TGIFSubImage>(image.get());
        auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
        control->SetDisposal(spec.disposal);
        control->SetDelay(spec.delay);
        if (spec.transparent >= 0) {
            control->SetTransparent(true);
            control->SetTransparentColorIndex(spec.transparent);
        }
        frame->Extensions().Add(std::move(control));
        frame->SetBounds(spec.bounds.Left, spec.bounds.Top, spec.bounds.Width(), spec.bounds.Height());
        for (int64_t i = 0; i < frame->DataSize(); ++i)
            frame->Data()[i] = spec.pixels.size() == 1 ? spec.pixels[0] : spec.pixels.at(i);
        image->Add(std::move(frame));
    }
    return image;
}

std::vector<std::vector<TColor>> Compositions(TGIFPicture& image) {
    std::vector<std::vector<TColor>> all;
    for (int i = 0; i < image.Images().Count(); ++i) {
        TBitmap shown = ComposeFrame(image, i, kKey);
        std::vector<TColor>& pixels = all.emplace_back();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) pixels.push_back(shown.Canvas().Pixel(x, y));
    }
    return all;
}

TEST(GifComposition, UndefinedDisposalsLeaveTheFrameInPlace) {
    auto image = Animation({{{0, 0, 4, 4}, {0}, 5}, {{0, 0, 2, 2}, {1}, 3}, {{3, 3, 4, 4}, {2}, 7}});
    const auto shown = Compositions(*image);
    EXPECT_EQ(shown[0][15], clRed);
    EXPECT_EQ(shown[1][0], clLime);
    // The frame that restored to previous gives back the red below it.
    EXPECT_EQ(shown[2][0], clRed);
    EXPECT_EQ(shown[2][15], clBlue);
}

TEST(GifComposition, RestoresTheBackgroundWhereTheFrameWasWhereverThePictureIsDrawn) {
    auto image = Animation({{{0, 0, 4, 4}, {0}, 1}, {{2, 2, 4, 4}, {1}, 2}, {{0, 0, 1, 1}, {2}, 1}});
    image->BackdropColor = clWhite;
    TBitmap target(20, 20, pf24bit);
    const TRect place{10, 10, 14, 14};
    TGIFComposer composer(*image, TGIFPaintFlags{gpfClearOnRepeat}, place, target.Canvas());
    for (int i = 0, old = 1; i < 3; old = image->Images()[i]->Disposal(), ++i)
        composer.PaintFrame(i, image->Images()[i]->Disposal(), old);
    EXPECT_EQ(target.Canvas().Pixel(10, 10), clBlue);
    EXPECT_EQ(target.Canvas().Pixel(11, 10), clRed);
    EXPECT_EQ(target.Canvas().Pixel(12, 12), clWhite);
    EXPECT_EQ(target.Canvas().Pixel(13, 13), clWhite);
}

TEST(GifOptimize, ShowsTheSameFramesForTheSameTime) {
    const std::vector<std::vector<FrameSpec>> cases{
        // A frame that restores, with a smaller opaque one inside it: its remnants must still go.
        {{{0, 0, 4, 4}, {3}, 1, 10},
         {{1, 1, 3, 3}, {0}, 2, 10},
         {{1, 1, 2, 2}, {1}, 1, 10},
         {{0, 0, 1, 1}, {2}, 1, 10}},
        // An invisible frame after an opaque one gives its time to it.
        {{{0, 0, 4, 4}, {0}, 1, 10}, {{0, 0, 4, 4}, {3}, 1, 20, 3}, {{0, 0, 2, 2}, {1}, 1, 30}},
        // A transparent frame that restores to the background keeps its whole area.
        {{{0, 0, 4, 4}, {0}, 1, 10},
         {{0, 0, 4, 4}, {3, 3, 3, 3, 3, 1, 1, 3, 3, 1, 1, 3, 3, 3, 3, 3}, 2, 10, 3},
         {{3, 3, 4, 4}, {2}, 1, 10}},
        // The next frame shows index 3 as a colour, so it cannot borrow it as the first frame's transparent index.
        {{{0, 0, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3, 3}, 1, 10, 3},
         {{0, 0, 4, 4}, {0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1}, 1, 10}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto image = Animation(cases[i]);
        const auto before = Compositions(*image);
        const int delay = TotalDelay(*image);
        image->Optimize({gofCrop, gofMerge, gofCleanup, gofSortColorMaps}, grmNone, 8, gdkNearest);
        TGIFPicture back;
        Load(back, Saved(*image));
        EXPECT_EQ(TotalDelay(back), delay);
        auto after = Compositions(back);
        // Deleted frames leave their picture to the one before.
        if (after.size() < before.size()) {
            EXPECT_EQ(after.back(), before.back());
            continue;
        }
        EXPECT_EQ(after, before);
    }
}

TEST(GifOptimize, KeepsTheLoopOfAFrameItDeletes) {
    auto image = Animation({{{0, 0, 4, 4}, {0}, 1, 10}, {{0, 0, 4, 4}, {3}, 1, 20, 3}});
    auto loop = std::make_unique<TGIFAppExtNSLoop>(*image->Images()[1]);
    loop->LoopCount = 3;
    image->Images()[1]->Extensions().Insert(0, std::move(loop));
    // Cleaning up would drop both from a picture of one frame, where they mean nothing.
    image->Optimize({gofCrop}, grmNone, 8, gdkNearest);
    ASSERT_EQ(image->Images().Count(), 1);
    EXPECT_EQ(image->Images()[0]->Delay(), 30);
    const auto& extensions = image->Images()[0]->Extensions();
    EXPECT_TRUE(std::any_of(extensions.begin(), extensions.end(),
                            [](const auto& e) { return dynamic_cast<TGIFAppExtNSLoop*>(e.get()) != nullptr; }));
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

TEST(GifPicture, ReportsProgressAndGoesBackOnFailure) {
    std::vector<std::tuple<TProgressStage, int, std::string>> reports;
    TGIFPicture image;
    image.OnProgress = [&](TPersistent&, TProgressStage stage, int percent, bool, const TRect&,
                           const std::string& text) { reports.emplace_back(stage, percent, text); };
    const Bytes file = Saved(*Pattern(3, true, false, 20, 10));
    Load(image, file);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), std::tuple(psStarting, 0, std::string("Loading...")));
    EXPECT_EQ(std::get<0>(reports[1]), psRunning);
    EXPECT_EQ(reports.back(), std::tuple(psEnding, 100, std::string("Loading...")));

    reports.clear();
    Bytes broken = file;
    broken[0] = broken[4] = 'X';
    TMemoryStream in(broken);
    in.SetPosition(2);
    try {
        image.LoadFromStream(in);
        ADD_FAILURE();
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), "Invalid GIF signature");
    }
    EXPECT_EQ(in.Position(), 2);
    EXPECT_EQ(reports.back(), std::tuple(psEnding, 0, std::string("Loading...")));
}

TEST(GifPicture, WritesTheVersionItsPartsNeed) {
    TGIFPicture empty;
    TMemoryStream out;
    EXPECT_THROW(empty.SaveToStream(out), GIFException);
    EXPECT_EQ(out.Size(), 0);
    auto image = Pattern(1, false, false, 4, 4);
    EXPECT_EQ(AsText(Saved(*image)).substr(0, 6), "GIF87a");
    image->Images()[0]->Extensions().Add(std::make_unique<TGIFCommentExtension>(*image->Images()[0]));
    EXPECT_EQ(AsText(Saved(*image)).substr(0, 6), "GIF89a");
    // Every frame must still fit the logical screen.
    EXPECT_THROW(image->SetWidth(3), GIFException);
    EXPECT_EQ(image->Width(), 4);
}

TEST(GifPicture, OptimizesWhatAPictureStoresWhenTheDefaultsAsk) {
    const auto stored = [](bool optimize) {
        auto image = Pattern(1, false, false, 4, 4);
        image->Images()[0]->Extensions().Add(std::make_unique<TGIFCommentExtension>(*image->Images()[0]));
        TPicture picture;
        picture.SetGraphic(std::move(image));
        const bool saved_setting = GIFDefaults().OptimizeOnWriteData;
        GIFDefaults().OptimizeOnWriteData = optimize;
        TMemoryStream out;
        picture.WriteData(out);
        GIFDefaults().OptimizeOnWriteData = saved_setting;
        return std::string(AsText(out.Data()));
    };
    const std::string comment("!\xFE", 2);
    EXPECT_NE(stored(false).find(comment), std::string::npos);
    // Cleaning up drops comments.
    EXPECT_EQ(stored(true).find(comment), std::string::npos);
}

TEST(GifPicture, CopiesAllButThreeSettingsAndTheHandlersOfTheCopy) {
    auto source = Pattern(2, true, false, 6, 5);
    source->ReduceBits = 3;
    source->Encoding = gecRLE;
    source->SpeedPercent = 50;
    source->FixedFrame = 0;
    source->OnWarningReport = [](TPersistent&, uint8_t, const std::string&) {};
    TGIFPicture copy;
    copy.Assign(*source);
    EXPECT_EQ(copy.ReduceBits, 8);
    EXPECT_EQ(copy.Encoding, gecLZW);
    EXPECT_EQ(copy.SpeedPercent, 100);
    EXPECT_EQ(copy.FixedFrame, 0);
    EXPECT_FALSE(copy.OnWarningReport);
    const TGIFSubImage& frame = *source->Images()[0];
    EXPECT_TRUE(std::equal(frame.Data(), frame.Data() + 30, copy.Images()[0]->Data()));
}

TEST(GifFrame, ReadsAndWritesInterlacedRowsInTheirOrder) {
    auto image = Pattern(3, true, true, 5, 3);
    const Bytes file = Saved(*image);
    EXPECT_EQ(test::OutputOf({"giftext", "/dev/stdin"}, AsText(file)).find("Interlaced") != std::string::npos, true);
    TGIFPicture back;
    Load(back, file);
    const TGIFSubImage& frame = *image->Images()[0];
    EXPECT_TRUE(std::equal(frame.Data(), frame.Data() + 15, back.Images()[0]->Data()));
    // A frame with its own table is written in plain row order.
    back.Images()[0]->LocalMap().Assign(image->GlobalColorMap());
    TGIFPicture plain;
    Load(plain, Saved(back));
    EXPECT_FALSE(plain.Images()[0]->Interlaced());
    EXPECT_TRUE(std::equal(frame.Data(), frame.Data() + 15, plain.Images()[0]->Data()));
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

TEST(GifFrame, IsMadeFromBitmapsOfAnyDepth) {
    // Three colours and a transparent one keep their values exactly.
    TBitmap few(7, 5, pf24bit);
    std::vector<uint32_t> row(7);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) row[x] = (x + y) % 4 == 0 ? 0xFF00FF00 : (x + y) % 4 == 1 ? 0xFF123456 : 0xFFFFFFFF;
        few.WriteArgb(0, y, row);
    }
    few.SetTransparentColor(clLime);
    TGIFPicture image;
    image.ReduceMethod = grmNone;
    image.Assign(few);
    ASSERT_EQ(image.Width(), 7);
    const std::string rgba = test::OutputOf({"convert-im6", "gif:-", "rgba:-"}, AsText(Saved(image)));
    ASSERT_EQ(rgba.size(), 4u * 35);
    for (int i = 0; i < 35; ++i) {
        const int x = i % 7, y = i / 7;
        const auto* p = reinterpret_cast<const uint8_t*>(rgba.data()) + 4 * i;
        if ((x + y) % 4 == 0) {
            EXPECT_EQ(p[3], 0) << i;
        } else {
            EXPECT_EQ(RGB(p[0], p[1], p[2]), (x + y) % 4 == 1 ? RGB(0x12, 0x34, 0x56) : clWhite) << i;
        }
    }

    // More than 256 colours cannot be taken as they are, but reduce to the web-safe ones by default.
    const TBitmap many = Photograph(40, 30);
    try {
        image.Assign(many);
        ADD_FAILURE();
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), "Color table overflow");
    }
    TGIFPicture reduced;
    reduced.Assign(many);
    const std::string rgb = test::OutputOf({"convert-im6", "gif:-", "rgb:-"}, AsText(Saved(reduced)));
    EXPECT_LT(MeanError(many, rgb), 30);
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

TEST(PictureConvert, ConvertsByExtensionAndSaysWhyItCannot) {
    using namespace std::string_literals;
    test::TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/picture-convert").string();
    auto image = Animation({{{0, 0, 4, 4}, {0}, 1, 10}, {{1, 1, 3, 3}, {2}, 1, 10}});
    const Path gif = folder.Write("in.gif", AsText(Saved(*image)));
    const Path bmp = folder / "frame.bmp";
    ASSERT_EQ(test::RunCommand({tool, "--frame", "1", gif.string(), bmp.string()}).status, 0);
    const std::string pixels = test::OutputOf({"convert-im6", bmp.string(), "rgb:-"});
    ASSERT_EQ(pixels.size(), 48u);
    EXPECT_EQ(pixels.substr(0, 3), "\xFF\x00\x00"s);
    EXPECT_EQ(pixels.substr(3 * 5, 3), "\x00\x00\xFF"s);

    const Path copy = folder / "copy.gif";
    ASSERT_EQ(test::RunCommand({tool, gif.string(), copy.string()}).status, 0);
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%n", copy.string()}).substr(0, 1), "2");

    const Path broken = folder.Write("broken.gif", "GIX89a and nothing else");
    const test::CommandResult refused = test::RunCommand({tool, broken.string(), bmp.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("Invalid GIF signature"), std::string::npos);
    EXPECT_EQ(test::RunCommand({tool, "--frame", "one", gif.string(), bmp.string()}).errors,
              "picture-convert: --frame takes a whole number, not \"one\"\n");
    // The extensions that it takes, for a name that it does not.
    for (const Path& name : {folder / "in.jpg", folder / "out.tif"}) {
        const bool is_input = name.stem() == "in";
        EXPECT_EQ(test::RunCommand({tool, is_input ? folder.Write("in.jpg", "").string() : gif.string(), name.string()})
                      .errors,
                  "picture-convert: Unknown picture file extension (" + name.extension().string() +
                      "). picture-convert reads and writes .bmp, .gif and .png files; image-convert takes the other "
                      "formats.\n");
    }
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

TEST(PictureConvert, CarriesTheTransparencyOfAGifIntoAPng) {
    test::TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/picture-convert").string();
    // Red, then black that is clear in part; ImageMagick gives the clear entry the colour of an opaque one.
    const Path source = folder / "source.png";
    test::OutputOf(
        {"convert-im6", "-size",  "12x8", "xc:black", "-fill",       "red",        "-draw",        "rectangle 0,0 5,3",
         "(",           "-size",  "12x8", "xc:white", "-fill",       "black",      "-draw",        "rectangle 6,0 11,3",
         ")",           "-alpha", "off",  "-compose", "copyopacity", "-composite", source.string()});
    for (const auto& [name, options] : {std::pair<std::string, std::vector<std::string>>{"clear", {}},
                                        {"inside a larger screen", {"-repage", "16x12+2+3"}},
                                        {"opaque", {"-alpha", "off"}}}) {
        SCOPED_TRACE(name);
        const Path gif = folder / "in.gif", png = folder / "out.png";
        std::vector<std::string> make{"convert-im6", source.string()};
        make.insert(make.end(), options.begin(), options.end());
        make.push_back(gif.string());
        test::OutputOf(make);
        ASSERT_EQ(test::RunCommand({tool, gif.string(), png.string()}).status, 0);
        EXPECT_EQ(test::RunCommand({"pngcheck", png.string()}).status, 0);
        // Colours that nothing shows do not count.
        const auto shown = [](const Path& file) {
            return test::OutputOf({"convert-im6", file.string(), "-coalesce", "-background", "#123456", "-flatten",
                                   "-depth", "8", "rgba:-"});
        };
        EXPECT_TRUE(shown(png) == shown(gif));
        const std::string alpha = test::OutputOf({"convert-im6", png.string(), "-format", "%[opaque]", "info:"});
        EXPECT_EQ(alpha, name == "opaque" ? "true" : "false");
    }
}

TEST(GifPicture, WarnsAndGoesOn) {
    std::vector<std::string> warnings;
    const auto listen = [&](TGIFPicture& image) {
        image.OnWarningReport = [&](TPersistent&, uint8_t severity, const std::string& message) {
            EXPECT_EQ(severity, 1);
            warnings.push_back(message);
        };
    };
    TGIFPicture image;
    listen(image);
    image.Header().Width = 120;
    TGIFSubImage frame(&image);
    frame.SetBounds(50, 0, 100, 1);
    EXPECT_EQ(image.Width(), 150);
    EXPECT_THAT(warnings, testing::ElementsAre(kWidthTooSmall, kExceedsScreen));

    // The data stops a third of the way through: the rest keeps the transparent index.
    auto source = Animation({{{0, 0, 4, 4}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 1, 0, 3}});
    Bytes file = Saved(*source);
    // Header and a table of four colours, then the control extension.
    const size_t descriptor = 13 + 12 + 8;
    ASSERT_EQ(file[descriptor], ',');
    const size_t image_data = descriptor + 10;
    file.resize(image_data + 3);
    file[image_data + 1] = 200;  // a sub-block longer than what remains
    warnings.clear();
    TGIFPicture truncated;
    listen(truncated);
    Load(truncated, file);
    ASSERT_EQ(truncated.Images().Count(), 1);
    EXPECT_THAT(warnings, testing::Contains(kPrematureEnd));
    const TGIFSubImage& cut = *truncated.Images()[0];
    EXPECT_EQ(cut.Data()[15], 3);
}

}  // namespace
}  // namespace reelpost::picture

namespace reelpost::picture {
namespace {

std::string Little16(int value) { return {char(value & 0xFF), char(value >> 8 & 0xFF)}; }

/// A GIF89a of the given blocks on a screen of `width` x `height` with black and white for colours.
std::string GifOfBlocks(int width, int height, const std::string& blocks) {
    return "GIF89a" + Little16(width) + Little16(height) + std::string("\x80\0\0\0\0\0\xFF\xFF\xFF", 9) + blocks + ";";
}

/// An image descriptor of a frame at (`left`, `top`) and its data: a clear code, one pixel and an end code.
std::string FewByteFrame(int left, int top, int width, int height, const std::string& before = {}) {
    return before + "," + Little16(left) + Little16(top) + Little16(width) + Little16(height) +
           std::string("\0\x02\x02\x4C\x01\0", 6);
}

std::string Repeated(const std::string& block, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += block;
    return all;
}

std::string ControlExtension(int disposal) {
    return std::string("!\xF9\x04", 3) + char(disposal << 2) + std::string(4, '\0');
}

/// Runs picture-convert with `arguments`, measured by the system's time program; answers its exit status too.
std::pair<int, test::WorkCost> TimedPictureConvert(const std::vector<std::string>& arguments) {
    // A sanitized build keeps up to 256 MB of freed memory from reuse, which would count as the program's own.
    std::vector<std::string> command{"/usr/bin/env",  "ASAN_OPTIONS=quarantine_size_mb=16",
                                     "/usr/bin/time", "-f",
                                     "%M %e %U %S",   (test::BuildFolder() / "tools/picture-convert").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const test::CommandResult result = test::RunCommand(command);
    std::istringstream last_line(result.errors.substr(result.errors.rfind('\n', result.errors.size() - 2) + 1));
    int64_t kilobytes = 0;
    double seconds = 0, user = 0, system = 0;
    last_line >> kilobytes >> seconds >> user >> system;
    // A busy machine stretches the time that passes; the processor time is what the work took.
    return {result.status, {kilobytes * 1024, std::min(seconds, user + system)}};
}

// The frames of a file were each held against all the bytes left in it, so a thousand frames of a few bytes made
// gigabytes together; a screen of a few bytes was as large as its fields allow, and each frame of an animation copied
// the whole of it.
TEST(GifPicture, BoundsWhatFramesAndScreenCostByTheirData) {
    constexpr int64_t kMostPeak = 250 << 20;
    // With a local table of 256 colours.
    const std::string table_frame = std::string(",\0\0\0\0\x88\x13\x88\x13\x87", 10) + std::string(768, '\x7F') +
                                    std::string("\x02\x02\x4C\x01\0", 5);
    // Codes of 3 bits that stand for a pixel each, as many as 250 bytes hold: far from a frame of 826 x 826.
    const std::string short_data = "\x02\xFA" + std::string(250, '\0') + std::string(1, '\0');
    std::string frames_cut_short;
    for (int i = 0; i < 400; ++i) {
        frames_cut_short += ControlExtension(1) + "," + Little16(i * 37 % 4000) + Little16(i * 53 % 4000) +
                            Little16(826) + Little16(826) + std::string(1, '\0') + short_data;
    }
    const std::string extensions =
        ControlExtension(2) + std::string("!\xFE\x03odd\0", 7) + std::string("!\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
    const struct {
        const char* name;
        std::string file;
        bool opens;
        int frame = -1;
    } cases[] = {
        {"frames of a few bytes", GifOfBlocks(5000, 5000, Repeated(FewByteFrame(0, 0, 5000, 5000), 1000)), false},
        {"frames as large as the screen", GifOfBlocks(5000, 5000, Repeated(FewByteFrame(0, 0, 0, 0), 1000)), false},
        {"frames with tables and extensions", GifOfBlocks(5000, 5000, Repeated(extensions + table_frame, 1000)), false},
        {"frames whose data stops short", GifOfBlocks(5000, 5000, frames_cut_short), false, 399},
        {"a large screen that frames restore",
         GifOfBlocks(5792, 5792,
                     ControlExtension(2) + FewByteFrame(0, 0, 1, 1) +
                         Repeated(ControlExtension(3) + FewByteFrame(0, 0, 1, 1), 2)),
         false, 2},
        {"a vast screen", GifOfBlocks(23000, 23000, FewByteFrame(0, 0, 1, 1)), false},
        {"a frame far outside", GifOfBlocks(1, 1, FewByteFrame(65534, 65534, 1, 1)), false},
        {"many small frames that restore",
         GifOfBlocks(
             2000, 2000,
             Repeated(ControlExtension(2) + FewByteFrame(5, 5, 1, 1) + ControlExtension(3) + FewByteFrame(7, 7, 1, 1),
                      4000)),
         true, 7999},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFPicture image;
        bool loaded = false;
        const test::WorkCost cost = test::CostOf([&] {
            try {
                Load(image, AsBytes(c.file));
                loaded = true;
            } catch (const GIFException& error) {
                EXPECT_THAT(error.what(), testing::AnyOf(testing::StrEq("Image is too large for its data"),
                                                         testing::StartsWith("The picture is too large (")));
            }
        });
        EXPECT_EQ(loaded, c.opens);
        test::ExpectCostWithin(cost, kMostPeak, 2);
        const std::string gif = folder.Write("in.gif", c.file).string(), bmp = (folder / "out.bmp").string();
        std::vector<std::vector<std::string>> runs{{gif, bmp}};
        if (c.frame >= 0) runs.push_back({"--frame", std::to_string(c.frame), gif, bmp});
        for (const auto& arguments : runs) {
            const auto [status, run] = TimedPictureConvert(arguments);
            EXPECT_EQ(status, c.opens ? 0 : 1);
            test::ExpectCostWithin(run, kMostPeak, 2);
        }
    }
}

// Each block that a file holds is kept, so their lists grow by one at a time however many there are, and a few
// bytes of each cannot make them outgrow what their picture may take; a long animation, a control to each frame,
// still opens whole.
TEST(GifPicture, LoadsMillionsOfBlocksInTimeThatFollowsTheFile) {
    const struct {
        const char* name;
        std::string file;
        const char* refusal;
        int frames = 1;
    } cases[] = {
        {"empty comments", GifOfBlocks(1, 1, Repeated(std::string("!\xFE\0", 3), 1'000'000) + FewByteFrame(0, 0, 1, 1)),
         nullptr},
        {"control extensions", GifOfBlocks(1, 1, Repeated(ControlExtension(1), 400'000) + FewByteFrame(0, 0, 1, 1)),
         nullptr},
        {"application extensions",
         GifOfBlocks(
             1, 1, Repeated(std::string("!\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19), 200'000) + FewByteFrame(0, 0, 1, 1)),
         nullptr},
        {"frames of one pixel", GifOfBlocks(1, 1, Repeated(FewByteFrame(0, 0, 1, 1), 300'000)),
         "Too many frames (more than 65536)"},
        {"an animation of 65536 frames",
         GifOfBlocks(1, 1, Repeated(ControlExtension(1) + FewByteFrame(0, 0, 1, 1), 65'536)), nullptr, 65'536},
        {"a frame of 20000 x 20000", GifOfBlocks(20000, 20000, FewByteFrame(0, 0, 20000, 20000)),
         "The picture is too large (20000 x 20000 pixels)"},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = 1 + 0.3 * double(c.file.size()) / 1e6;
        const test::WorkCost cost = test::CostOf([&] {
            TGIFPicture image;
            if (c.refusal) {
                EXPECT_THAT([&] { Load(image, AsBytes(c.file)); },
                            testing::ThrowsMessage<GIFException>(testing::StrEq(c.refusal)));
                return;
            }
            EXPECT_NO_THROW(Load(image, AsBytes(c.file)));
            EXPECT_EQ(image.Images().Count(), c.frames);
            EXPECT_EQ(image.Width(), 1);
        });
        test::ExpectCostWithin(cost, 64 << 20, seconds);
        // Read from a file, a byte at a time.
        const auto [status, run] =
            TimedPictureConvert({folder.Write("in.gif", c.file).string(), (folder / "out.png").string()});
        EXPECT_EQ(status, c.refusal ? 1 : 0);
        test::ExpectCostWithin(run, 80 << 20, seconds);
    }
}

// A picture saved in its own format saves itself: a copy of a large one cost as much again as the picture.
TEST(PictureConvert, SavesALargePictureInItsOwnFormatWithoutACopy) {
    test::TempFolder folder;
    const std::string source = (folder / "large.png").string(), target = (folder / "out.png").string();
    test::OutputOf({"convert-im6", "-size", "10000x10000", "xc:#3080C0", "png24:" + source});
    const auto [status, run] = TimedPictureConvert({source, target});
    EXPECT_EQ(status, 0);
    // The picture's own rows of three bytes a pixel.
    test::ExpectCostWithin(run, (64 << 20) + int64_t{4} * 10000 * 10000, 1 + 150e-9 * 10000 * 10000);
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%wx%h %[pixel:p{9999,9999}]", target}),
              "10000x10000 srgb(48,128,192)");
}

/// A GIF of black, white and red frames that each cover the whole screen, with a control extension each.
Bytes FileOfScreenFrames(int side, int frames,
                         const std::function<void(int index, TGIFGraphicControlExtension&, uint8_t* pixels)>& make) {
    TGIFPicture image;
    for (TColor color : {clBlack, clWhite, clRed}) image.GlobalColorMap().Add(color);
    image.Header().Width = image.Header().Height = side;
    for (int i = 0; i < frames; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(&image);
        auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
        TGIFGraphicControlExtension& made = *control;
        frame->Extensions().Add(std::move(control));
        frame->SetBounds(0, 0, side, side);
        make(i, made, frame->Data());
        image.Add(std::move(frame));
    }
    return Saved(image);
}

// A frame of an animation is composed from those before it, each drawn once, and a picture keeps its frames as the
// file holds them: a rendering kept for each, and then the pixels of each, cost as much again as the frames.
/// The side of the screens that the costly tests compose. ThreadSanitizer, which slows decoding tens of times, takes a
/// smaller one, so that its run of the suite ends in its time.
constexpr int kCostlySide = REELPOST_TEST_SANITIZER == 2 ? 500 : 2000;

TEST(PictureConvert, ComposesAFrameWithinWhatItsScreenMayCost) {
    constexpr int kSide = kCostlySide, kFrames = 40;
    const Bytes file =
        FileOfScreenFrames(kSide, kFrames, [&](int i, TGIFGraphicControlExtension& control, uint8_t* pixels) {
            // Each frame leaves a pixel of its own to those before it, so every one of them is composed.
            control.SetTransparent(true);
            control.SetTransparentColorIndex(2);
            std::fill_n(pixels, int64_t{kSide} * kSide, uint8_t(i % 2));
            pixels[i] = 2;
        });
    test::TempFolder folder;
    const std::string gif = folder.Write("in.gif", AsText(file)).string();
    constexpr int64_t kPixels = int64_t{kSide} * kSide;
    const int64_t most = (64 << 20) + 20 * kPixels;
    const double seconds = 1 + 150e-9 * kPixels + 0.3 * double(file.size()) / 1e6;
    TGIFPicture loaded;
    test::ExpectCostWithin(test::CostOf([&] { Load(loaded, file); }), most, seconds);
    // Written as it was read.
    EXPECT_EQ(Saved(loaded), file);
    const std::string png = (folder / "out.png").string(), copy = (folder / "copy.gif").string();
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {gif, copy}, {gif, png}, {"--frame", std::to_string(kFrames - 1), gif, png}}) {
        SCOPED_TRACE(arguments.front());
        const auto [status, run] = TimedPictureConvert(arguments);
        EXPECT_EQ(status, 0);
        // A copy encodes every frame again, in time that follows the pixels it writes.
        test::ExpectCostWithin(run, most, arguments[1] == copy ? 1 + 150e-9 * kPixels * kFrames : seconds);
    }
    EXPECT_EQ(folder.Read("copy.gif"), AsText(file));
    // The last frame's white, and the black of the one before it where the last is transparent.
    const std::string side = std::to_string(kSide), last = std::to_string(kSide - 1);
    EXPECT_EQ(test::OutputOf(
                  {"identify-im6", "-format", "%wx%h %[pixel:p{" + last + "," + last + "}] %[pixel:p{39,0}]", png}),
              side + "x" + side + " srgb(255,255,255) srgb(0,0,0)");
}

// Optimizing changes each frame in turn, and a frame it changed goes back to image data before the next.
TEST(GifOptimize, KeepsTheFramesItChangedAsImageData) {
    constexpr int kSide = kCostlySide, kFrames = 40;
    const Bytes file =
        FileOfScreenFrames(kSide, kFrames, [&](int i, TGIFGraphicControlExtension& control, uint8_t* pixels) {
            control.SetDelay(5);
            // Each frame paints a band more than the one before it.
            std::fill_n(pixels, int64_t{kSide} * kSide, uint8_t(0));
            std::fill_n(pixels, int64_t{kSide} * (kSide / kFrames) * i, uint8_t(1 + i % 2));
        });
    TGIFPicture loaded;
    Load(loaded, file);
    const TBitmap before = ComposeFrame(loaded, kFrames - 1, clBlue);
    TGIFPicture optimized;
    const test::WorkCost cost = test::CostOf([&] {
        Load(optimized, file);
        optimized.Optimize({gofCrop, gofMerge, gofCleanup, gofSortColorMaps}, grmNone, 8, gdkNearest);
    });
    EXPECT_LT(cost.peak_bytes, ((64 << 20) + int64_t{20} * kSide * kSide) * test::kSanitizerCost);
    const Bytes smaller = Saved(optimized);
    EXPECT_LT(smaller.size(), file.size());
    TGIFPicture back;
    Load(back, smaller);
    const TBitmap after = ComposeFrame(back, back.Images().Count() - 1, clBlue);
    int64_t differences = 0;
    for (int y = 0; y < kSide; ++y) differences += std::memcmp(before.ScanLine(y), after.ScanLine(y), 3 * kSide) != 0;
    EXPECT_EQ(differences, 0);
}

/// Image data of `codes` codes that each stand for the string just added to the table, one pixel longer than the one
/// before, as far as the table grows: the most pixels that so many codes can give. Answers the data and its pixels.
std::pair<std::string, int64_t> DataOfLongestStrings(int codes) {
    std::string data;
    uint32_t bits = 0;
    int pending = 0;
    const auto put = [&](int code, int width) {
        bits |= uint32_t(code) << pending;
        for (pending += width; pending >= 8; pending -= 8, bits >>= 8) data += char(bits & 0xFF);
    };
    int width = 3, next = 6, limit = 8, length = 1;
    int64_t pixels = 1;
    put(4, width);
    put(0, width);
    for (int i = 1; i < codes; ++i) {
        put(std::min(next, 4095), width);
        if (next < 4096) ++length;
        pixels += length;
        if (next < 4096 && ++next >= limit && limit < 4096) limit *= 2, ++width;
    }
    put(5, width);
    if (pending > 0) put(0, 8 - pending);
    std::string blocks(1, '\x02');
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        blocks += char(block.size()) + block;
    }
    return {blocks + std::string(1, '\0'), pixels};
}

/// What decoding image data gave: the pixels, the warnings, the error that stopped it and where the stream stood.
struct DecodedData {
    Bytes pixels;
    std::vector<std::string> warnings;
    std::string error;
    int64_t end = 0;
    bool operator==(const DecodedData&) const = default;
};

/// Image data decoded code by code, each string walked back through the table onto a stack, as plainly as the
/// format reads: the measure for a decoder that takes shortcuts.
DecodedData DecodedPlainly(ByteSpan data, int width, int height, bool interlaced) {
    DecodedData result{Bytes(size_t(width) * height, 0)};
    size_t at = 1;
    const int minimum = data[0], clear = 1 << minimum, end = clear + 1;
    int size = minimum + 1, next = clear + 2, limit = 2 * clear, first = 0, old = 0;
    std::array<uint16_t, 4096> prefix{};
    std::array<uint8_t, 4096> suffix{};
    std::vector<uint8_t> stack;
    std::array<uint8_t, 2 + 255 + 3> window{};
    int position = 0, valid = 0, last = 2;
    bool done = false, terminated = false, fresh = true;
    const auto skip = [&] {
        if (terminated) return;
        terminated = true;
        while (at < data.size() && data[at] > 0) at += 1 + data[at];
        if (at < data.size()) ++at;
    };
    const auto code = [&]() -> int {
        if (std::exchange(fresh, false)) return clear;
        while (position + size > valid) {
            if (done) {
                if (position >= valid) result.warnings.push_back("Decoder bit buffer under-run");
                return -1;
            }
            window[0] = window[last - 2], window[1] = window[last - 1];
            if (at >= data.size()) return -1;
            int length = data[at++];
            if (length == 0) {
                terminated = done = true;
            } else if (int64_t(data.size() - at) < length) {
                result.warnings.push_back("Premature end of data");
                length = int(data.size() - at);
                done = length == 0;
            }
            std::copy_n(data.begin() + at, length, window.begin() + 2);
            at += length;
            last = 2 + length, position = position - valid + 16, valid = (2 + length) * 8;
        }
        const int bits = window[position / 8] | window[position / 8 + 1] << 8 | window[position / 8 + 2] << 16;
        const int value = bits >> position % 8 & ((1 << size) - 1);
        position += size;
        return value;
    };
    const auto reset = [&] {
        for (int i = 0; i < 4096; ++i) prefix[i] = 0, suffix[i] = i < clear ? i : 0;
        size = minimum + 1, next = clear + 2, limit = 2 * clear;
        stack.clear();
    };
    const auto value = [&]() -> int {
        if (!stack.empty()) {
            const int top = stack.back();
            stack.pop_back();
            return top;
        }
        for (int c = code();; c = code()) {
            if (c < 0) return c;
            if (c == clear) {
                reset();
                while ((c = code()) == clear) {
                }
                if (c < 0) return c;
                if (c != end) return first = old = c;
            }
            if (c == end) return skip(), -2;
            const int incoming = c;
            if (c >= next) stack.push_back(first), c = old;
            for (; c >= clear; c = prefix[c]) {
                if (stack.size() >= 8192 || prefix[c] == c) throw GIFException("Circular decoder table entry");
                stack.push_back(suffix[c]);
            }
            stack.push_back(first = c);
            if (next < 4096) {
                prefix[next] = old, suffix[next] = first;
                if (++next >= limit && limit < 4096) limit *= 2, ++size;
            }
            old = incoming;
            const int top = stack.back();
            stack.pop_back();
            return top;
        }
    };
    try {
        reset();
        for (int i = 0; i < height; ++i) {
            uint8_t* row = result.pixels.data() + size_t(interlaced ? InterlacedRow(i, height) : i) * width;
            int x = 0;
            for (int v; x < width && (v = value()) >= 0; ++x) row[x] = v;
            if (x < width) break;
        }
        skip();
    } catch (const GIFException& error) {
        result.error = error.what();
    }
    result.end = std::min<int64_t>(int64_t(at), int64_t(data.size()));
    return result;
}

DecodedData DecodedByPicture(ByteSpan data, int width, int height, bool interlaced) {
    DecodedData result{Bytes(size_t(width) * height, 0)};
    ViewStream stream(data);
    try {
        DecodeImageData(stream, {result.pixels.data(), width, height, interlaced},
                        [&](const std::string& warning) { result.warnings.push_back(warning); });
    } catch (const GIFException& error) {
        result.error = error.what();
    }
    result.end = std::min<int64_t>(stream.Position(), data.size());
    return result;
}

// Sound image data decodes by copying earlier output and anything else the long way round; both must give what the
// plain reading gives, pixel for pixel and warning for warning, on data whose every kind of damage is mixed in.
TEST(GifDecoder, GivesWhatAPlainReadingGivesOnDamagedData) {
    std::mt19937 random(47);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    int differing = 0;
    for (int round = 0; round < 6000; ++round) {
        // Now and then a frame and codes enough to fill the table, and to go on with it full.
        const bool large = round % 20 == 0;
        const int minimum = 2 + below(7), width = large ? 200 + below(200) : 1 + below(40),
                  height = large ? 100 + below(200) : 1 + below(30);
        const bool interlaced = below(2);
        Bytes data;
        if (below(2)) {
            // Made by the encoder from pixels of few runs or of noise, then damaged.
            Bytes pixels(size_t(width) * height);
            const int colors = 1 << minimum, runs = below(2);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = runs && i > 0 && below(8) ? pixels[i - 1] : below(colors);
            TMemoryStream stream;
            EncodeLZW(stream, {pixels.data(), width, height, false}, minimum, colors);
            data = stream.Take();
            for (int flips = below(4); flips > 0; --flips) data[1 + below(int(data.size()) - 1)] ^= 1 << below(8);
            if (below(3) == 0) data.resize(1 + below(int(data.size())));
        } else {
            // Codes of every kind at the width the table has reached, in blocks of any length.
            const int clear = 1 << minimum;
            int size = minimum + 1, next = clear + 2;
            bool after_clear = true;
            uint32_t bits = 0;
            int count = 0;
            Bytes packed;
            for (int codes = below(large ? 9000 : 400); codes > 0; --codes) {
                const int roll = below(large ? 20000 : 20), kind = roll < 20 ? roll : 8 + roll % 12;
                // The entries the table holds, up to the one that the code adds itself.
                const int entry = next > clear + 2 && !after_clear ? clear + 2 + below(next - clear - 1) : below(clear);
                const int c = kind == 0   ? clear
                              : kind == 1 ? clear + 1
                              : kind == 2 ? next + below(3)
                              : kind < 8  ? below(clear)
                                          : entry;
                bits |= uint32_t(c & ((1 << size) - 1)) << count, count += size;
                for (; count >= 8; count -= 8, bits >>= 8) packed.push_back(bits & 0xFF);
                if (c == clear) {
                    size = minimum + 1, next = clear + 2, after_clear = true;
                } else if (std::exchange(after_clear, false)) {
                } else if (next < 4096 && ++next >= 1 << size && size < 12) {
                    ++size;
                }
            }
            if (count > 0) packed.push_back(bits & 0xFF);
            data.push_back(minimum);
            for (size_t at = 0; at < packed.size();) {
                const size_t length = std::min<size_t>(1 + below(255), packed.size() - at);
                data.push_back(below(large ? 3000 : 30) == 0 ? 1 + below(255) : int(length));
                data.insert(data.end(), packed.begin() + at, packed.begin() + at + length);
                at += length;
            }
            if (below(4)) data.push_back(0);
        }
        data.insert(data.end(), {'!', 0xFE, 0});
        const DecodedData plain = DecodedPlainly(data, width, height, interlaced);
        const DecodedData ours = DecodedByPicture(data, width, height, interlaced);
        differing += !(plain == ours);
        if (!(plain == ours) && differing <= 3) {
            ADD_FAILURE() << "round " << round << ": " << ours.error << " vs " << plain.error << ", end " << ours.end
                          << " vs " << plain.end << ", " << ours.warnings.size() << " vs " << plain.warnings.size()
                          << " warnings, pixels " << (ours.pixels == plain.pixels) << " size " << data.size()
                          << " interlaced " << interlaced << " " << width << "x" << height;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Frames may leave only a few of their pixels beyond what their data reaches, so the bound of what data can reach
// must hold for the most that codes can give.
TEST(GifCoding, DataReachesNoMorePixelsThanItsBound) {
    for (const int codes : {1, 10, 300, 3000, 20000}) {
        SCOPED_TRACE(codes);
        const auto [data, pixels] = DataOfLongestStrings(codes);
        TMemoryStream stream;
        stream.WriteText(data);
        stream.SetPosition(0);
        std::vector<uint8_t> decoded(pixels + 1, 7);
        std::vector<std::string> warnings;
        DecodeImageData(stream, {decoded.data(), int(pixels), 1, false},
                        [&](const std::string& warning) { warnings.push_back(warning); });
        EXPECT_THAT(warnings, testing::IsEmpty());
        EXPECT_EQ(std::ranges::count(decoded, 0), pixels);
        stream.SetPosition(0);
        const int64_t bytes = ImageDataSize(stream);
        EXPECT_GE(MostPixelsOfImageData(bytes), pixels);
        // Close to the most, not a bound of another order.
        EXPECT_LT(MostPixelsOfImageData(bytes), 3 * pixels + 100);
    }
}

// Each frame shows only what changes, and the picture must still be the whole of what the animation shows.
TEST(GifComposition, ComposesManyOverlappingFramesAsImageMagickDoes) {
    std::mt19937 random(7);
    auto image = std::make_unique<TGIFPicture>();
    for (TColor color : {clRed, clLime, clBlue, clWhite, clBlack}) image->GlobalColorMap().Add(color);
    image->Header().Width = 60;
    image->Header().Height = 40;
    for (int i = 0; i < 60; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(image.get());
        auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
        control->SetDisposal(random() % 4);
        if (random() % 2) {
            control->SetTransparent(true);
            control->SetTransparentColorIndex(4);
        }
        frame->Extensions().Add(std::move(control));
        const int left = random() % 50, top = random() % 30;
        frame->SetBounds(left, top, 1 + random() % (60 - left), 1 + random() % (40 - top));
        for (int64_t p = 0; p < frame->DataSize(); ++p) frame->Data()[p] = random() % 5;
        image->Add(std::move(frame));
    }
    test::TempFolder folder;
    const Path file = folder.Write("in.gif", AsText(Saved(*image)));
    TGIFPicture back;
    back.LoadFromFile(file);
    EXPECT_EQ(DifferencesFromCoalesce(back, CoalescedByImageMagick(file.string())), 0);
}

// A long animation of frames that each repeat little of the one before, as ffmpeg writes them.
TEST(GifComposition, ComposesALongAnimationAsImageMagickDoes) {
    test::TempFolder folder;
    const std::string file = (folder / "long.gif").string();
    test::OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=25", "-frames:v",
                    // ThreadSanitizer, which slows composing tens of times, takes a fifth of it.
                    REELPOST_TEST_SANITIZER == 2 ? "300" : "1500", file});
    TGIFPicture image;
    image.LoadFromFile(file);
    EXPECT_EQ(DifferencesFromCoalesce(image, CoalescedByImageMagick(file)), 0);
}

}  // namespace
}  // namespace reelpost::picture
