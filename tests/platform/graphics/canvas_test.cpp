#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/text.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/picture.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

/// Black as "#", white as ".", red as "r", with a blank between rows.
std::string Render(TBitmap& bitmap) {
    const TCanvas canvas(bitmap);
    std::string rows;
    for (int y = 0; y < bitmap.LogicalSize().Height; ++y) {
        if (y > 0) rows += ' ';
        for (int x = 0; x < bitmap.LogicalSize().Width; ++x) {
            const TColor color = canvas.Pixel(x, y);
            rows += color == clBlack ? '#' : color == clWhite ? '.' : color == clRed ? 'r' : '?';
        }
    }
    return rows;
}

TBitmap WhiteBitmap(int width, int height, TPixelFormat format = pf32bit) {
    TBitmap bitmap(width, height, format);
    bitmap.Canvas().FillRect(bitmap.Bounds());
    return bitmap;
}

struct Drawing {
    void (*draw)(TCanvas&);
    const char* pixels;
};

const Drawing kDrawings[] = {
    {[](TCanvas& c) {
         c.FillRect({1, 1, 4, 3});
     },
     "..... .rrr. .rrr. ....."},
    {[](TCanvas& c) {
         c.FillRect({4, 3, 1, 1});
     },
     "..... ..... ..... ....."},
    {[](TCanvas& c) {
         c.FrameRect({0, 0, 4, 3});
     },
     "rrrr. r..r. rrrr. ....."},
    {[](TCanvas& c) {
         c.Rectangle({0, 0, 4, 3});
     },
     "####. #rr#. ####. ....."},
    {[](TCanvas& c) {
         c.Rectangle({1, 0, 2, 3});
     },
     ".#... .#... .#... ....."},
    {[](TCanvas& c) {
         c.Pen.Style = psClear, c.Rectangle({0, 0, 4, 3});
     },
     "rrr.. rrr.. ..... ....."},
    {[](TCanvas& c) { c.LineTo(3, 0), c.LineTo(3, 2); }, "####. ...#. ..... ....."},
    {[](TCanvas& c) { c.MoveTo(3, 3), c.LineTo(0, 0); }, "..... .#... ..#.. ...#."},
    {[](TCanvas& c) { c.MoveTo(-2000000000, 1), c.LineTo(2000000000, 1); }, "..... ##### ..... ....."},
    {[](TCanvas& c) { c.Pen.Style = psDot, c.LineTo(5, 0); }, "###rr ..... ..... ....."},
    {[](TCanvas& c) { c.Pen.Mode = pmNot, c.LineTo(4, 0), c.LineTo(1, 0); }, "##..# ..... ..... ....."},
    {[](TCanvas& c) {
         c.DrawFocusRect({0, 0, 5, 3});
     },
     "#.#.# ..... #.#.# ....."},
    {[](TCanvas& c) {
         c.DrawFocusRect({0, 0, 5, 3}), c.DrawFocusRect({0, 0, 5, 3});
     },
     "..... ..... ..... ....."},
    {[](TCanvas& c) {
         c.Brush.Style = bsFDiagonal, c.FillRect({0, 0, 5, 3});
     },
     "r.... .r... ..r.. ....."},
    {[](TCanvas& c) {
         c.Brush = {clRed, bsPattern, {0xC0, 0x20}}, c.BrushOrigin = {1, 0}, c.FillRect({0, 0, 5, 2});
     },
     "#rr## ###r# ..... ....."},
    {[](TCanvas& c) {
         c.WindowOrigin = {10, 10}, c.ExcludeClipRect({11, 10, 13, 11}), c.FillRect({10, 10, 14, 12});
     },
     "r..r. rrrr. ..... ....."},
    {[](TCanvas& c) {
         c.IntersectClipRect({9, 9, 10, 10}), c.FillRect({0, 0, 5, 4});
     },
     "..... ..... ..... ....."},
    {[](TCanvas& c) {
         c.LineTo(1, 0), c.CopyRect({1, 1, 5, 3}, *c.Bitmap(), {0, 0, 2, 1});
     },
     "#.... .##.. .##.. ....."},
    {[](TCanvas& c) {
         c.LineTo(2, 0), c.CopyRect({0, 1, 5, 2}, *c.Bitmap(), {-2, 0, 3, 1});
     },
     "##... ..##. ..... ....."},
    {[](TCanvas& c) {
         c.CopyMode = cmSrcInvert, c.CopyRect({0, 0, 2, 1}, *c.Bitmap(), {0, 0, 2, 1});
     },
     "##... ..... ..... ....."},
};

TEST(Canvas, KeepsTheEdgeRulesInEveryFormatAndScale) {
    for (TPixelFormat format : {pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        for (int scale : {1, 2}) {
            for (const Drawing& drawing : kDrawings) {
                TBitmap bitmap = WhiteBitmap(5 * scale, 4 * scale, format);
                bitmap.SetScale(scale);
                bitmap.Canvas().Brush.Color = clRed;
                drawing.draw(bitmap.Canvas());
                EXPECT_EQ(Render(bitmap), drawing.pixels)
                    << "drawing " << &drawing - kDrawings << ", format " << format << ", scale " << scale;
            }
        }
    }
}

TEST(Canvas, EllipsesTouchButNeverCrossTheirBounds) {
    TBitmap bitmap = WhiteBitmap(20, 20);
    bitmap.Canvas().Ellipse({2, 3, 17, 14});
    TRect inked;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (bitmap.Canvas().Pixel(x, y) != clWhite) inked = inked.United({x, y, x + 1, y + 1});
        }
    }
    EXPECT_EQ(inked, (TRect{2, 3, 17, 14}));
}

TEST(Canvas, ArcsFollowTheOutlineOfTheirEllipse) {
    const TRect bounds{2, 3, 17, 14};
    const auto drawn = [&](const std::function<void(TCanvas&)>& draw) {
        TBitmap bitmap = WhiteBitmap(20, 20);
        draw(bitmap.Canvas());
        return Render(bitmap);
    };
    const std::string outline = drawn([&](TCanvas& c) { c.Brush.Style = bsClear, c.Ellipse(bounds); });
    const TPoint left{0, 8}, right{19, 8};
    EXPECT_EQ(drawn([&](TCanvas& c) { c.Arc(bounds, left, left); }), outline);
    const std::string upper = drawn([&](TCanvas& c) { c.Arc(bounds, right, left); });
    const std::string lower = drawn([&](TCanvas& c) { c.Arc(bounds, left, right); });
    std::string both = upper;
    for (size_t i = 0; i < both.size(); ++i) {
        if (lower[i] == '#') both[i] = '#';
        EXPECT_FALSE(upper[i] == '#' && lower[i] == '#' && i / 21 != 8) << "pixel " << i;
    }
    EXPECT_EQ(both, outline);
    EXPECT_EQ(upper.find('#') / 21, 3u);
    EXPECT_EQ(lower.rfind('#') / 21, 13u);
}

TEST(Canvas, RoundsAllFourCornersAlikeWithinTheBounds) {
    const auto mirrored = [](std::string rows, bool across) {
        std::vector<std::string> lines;
        for (std::string_view row : Split(rows, ' ')) lines.emplace_back(row);
        if (across) {
            std::ranges::reverse(lines);
        } else {
            for (std::string& line : lines) std::ranges::reverse(line);
        }
        rows.clear();
        for (const std::string& line : lines) rows += (rows.empty() ? "" : " ") + line;
        return rows;
    };
    for (const TSize size : {TSize{12, 9}, TSize{13, 10}, TSize{20, 7}}) {
        for (const int corner : {3, 4, 7, 30}) {
            for (const TPenStyle pen : {psSolid, psClear}) {
                TBitmap bitmap = WhiteBitmap(size.Width, size.Height);
                bitmap.Canvas().Brush.Color = clRed;
                bitmap.Canvas().Pen.Style = pen;
                // Without a pen the shape is a pixel smaller, so both lie one pixel from each edge of the bitmap.
                const int margin = pen == psClear ? 0 : 1;
                bitmap.Canvas().RoundRect({1, 1, size.Width - margin, size.Height - margin}, corner, corner);
                const std::string shown = Render(bitmap);
                const std::string shape = pen == psClear ? shown : ReplaceAll(shown, "#", "r");
                const std::string context = shown + ", corner " + std::to_string(corner);
                EXPECT_EQ(mirrored(shape, false), shape) << context;
                EXPECT_EQ(mirrored(shape, true), shape) << context;
                const auto rows = Split(shown, ' ');
                EXPECT_EQ(rows.front().find_first_not_of('.'), std::string::npos) << context;
                EXPECT_NE(rows[1].find_first_not_of('.'), std::string::npos) << context;
                EXPECT_EQ(rows[size.Height / 2][1], pen == psClear ? 'r' : '#') << context;
            }
        }
    }
}

TEST(Canvas, DrawsTextAsMeasuredOnAWorkerWithoutADisplay) {
    const TSize extent = TCanvas().TextExtent(u"Wide 日本");
    EXPECT_GT(TCanvas().MeasureText(u"Wide 日本", extent.Width - 5, {dtWordBreak}).Height, extent.Height);
    TBitmap bitmap = WhiteBitmap(extent.Width + 5, extent.Height + 5);
    std::thread([&] {
        bitmap.Canvas().Brush.Color = clRed;
        bitmap.Canvas().TextOut(0, 0, u"Wide 日本");
    }).join();
    EXPECT_EQ(bitmap.Canvas().Pixel(extent.Width - 1, extent.Height - 1), clRed);
    EXPECT_EQ(bitmap.Canvas().Pixel(extent.Width, extent.Height), clWhite);
    EXPECT_NE(Render(bitmap).find_first_of("#?"), std::string::npos);
}

TEST(Bitmap, KeepsPixelsThroughResizingAndConversionAndRefusesHugeSizes) {
    TBitmap bitmap = WhiteBitmap(9, 1, pf1bit);
    bitmap.Canvas().LineTo(2, 0);
    EXPECT_EQ(bitmap.ScanLine(0)[0], 0x3F);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(3, 2);
    EXPECT_THROW(bitmap.SetSize(1 << 30, 1 << 30), EOutOfResources);
    EXPECT_EQ(Render(bitmap), "##. ###");
}

TEST(Canvas, LeavesOutAWrappedLineThatWouldBeCut) {
    const int line = TCanvas().TextMetrics().Height;
    const auto drawn = [](int height, TTextFlags flags) {
        TBitmap bitmap = WhiteBitmap(60, 100);
        bitmap.Canvas().DrawText(u"one two three four five six seven", {0, 0, 60, height}, flags);
        return Render(bitmap);
    };
    const std::string two_lines = drawn(2 * line + 2, {dtWordBreak, dtEditControl});
    EXPECT_EQ(drawn(3 * line - 2, {dtWordBreak, dtEditControl}), two_lines);
    EXPECT_NE(drawn(3 * line - 2, {dtWordBreak}), two_lines);
    EXPECT_NE(drawn(3 * line - 2, {dtWordBreak, dtEditControl, dtEndEllipsis}), two_lines);
}

TEST(ImageList, CutsStripsAndLeavesOutTheTransparentColour) {
    TBitmap strip = WhiteBitmap(4, 1);
    strip.Canvas().SetPixel(3, 0, clRed);
    strip.SetTransparentColor(clWhite);
    TImageList list(2, 1);
    list.Add(strip);
    TBitmap target(4, 1);
    list.Draw(target.Canvas(), 0, 0, 1);
    list.Draw(target.Canvas(), 2, 0, 1, {clWhite, 100});
    list.Draw(target.Canvas(), 0, 0, 2);
    EXPECT_EQ(Render(target), "#r#.");
}

TEST(Picture, LoadsByExtensionAndSurvivesAFailedLoad) {
    const test::TempFolder folder;
    test::OutputOf({"convert-im6", "-size", "2x1", "xc:red", folder / "red.BMP"});
    TPicture picture;
    picture.LoadFromFile(folder / "red.BMP");
    EXPECT_THROW(picture.LoadFromFile(folder.Write("bad.bmp", "BMx")), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(folder.Write("file.xyz", "")), EInvalidGraphic);
    TPicture copy;
    copy.Assign(picture);
    EXPECT_EQ(Render(copy.Bitmap()), "rr");
}

/// A BMP of 64 x 64 pixels of 8 bits whose palette is red and green, with `compression` and `pixels` as its data.
std::string EightBitBmp(uint32_t compression, const std::string& pixels) {
    const auto le32 = [](uint32_t value) {
        return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    };
    const std::string info = le32(40) + le32(64) + le32(64) + std::string("\x01\x00\x08\x00", 4) + le32(compression) +
                             le32(uint32_t(pixels.size())) + le32(2835) + le32(2835) + le32(2) + le32(0);
    const std::string palette("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
    const uint32_t offset = 14 + 40 + 8;
    return "BM" + le32(offset + uint32_t(pixels.size())) + le32(0) + le32(offset) + info + palette + pixels;
}

// Pixels that the runs skip and rows that a short file lacks are the first colour, however the memory was used before.
TEST(Picture, ABitmapsPixelsThatTheFileLacksAreItsFirstColour) {
    const test::TempFolder folder;
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        // Four green pixels in the bottom row, then the end of the bitmap.
        {"runs.bmp", EightBitBmp(1, std::string("\x04\x01\x00\x01", 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Memory of the picture's size, last holding green's index.
        std::vector<void*> used;
        for (int i = 0; i < 16; ++i) used.push_back(std::memset(std::malloc(64 * 64), 1, 64 * 64));
        for (void* block : used) std::free(block);
        TPicture picture;
        picture.LoadFromFile(folder.Write(c.name, c.file));
        const TBitmap& bitmap = picture.Bitmap();
        ASSERT_EQ(std::pair(bitmap.Width(), bitmap.Height()), std::pair(64, 64));
        std::vector<uint32_t> row(64);
        int green = 0;
        for (int y = 0; y < 64; ++y) {
            bitmap.ReadArgb(0, y, row);
            for (uint32_t pixel : row) {
                EXPECT_TRUE(pixel == 0xFFFF0000 || pixel == 0xFF00FF00) << std::hex << pixel;
                green += pixel == 0xFF00FF00;
            }
        }
        EXPECT_EQ(green, 4);
    }
}

// An uncompressed file whose rows run past its end is refused, as other readers refuse it; one that lacks only the
// padding of its last row holds its picture.
TEST(Picture, AnUncompressedBitmapCutShortIsRefused) {
    const test::TempFolder folder;
    TPicture picture;
    try {
        picture.LoadFromFile(folder.Write("short.bmp", EightBitBmp(0, std::string(64, '\x01'))));
        ADD_FAILURE() << "a bitmap of one row in 64 opened";
    } catch (const EInvalidGraphic& error) {
        EXPECT_STREQ(error.what(), "The file is too short for the picture it declares (64 x 64 pixels)");
    }
    picture.LoadFromFile(folder.Write("whole.bmp", EightBitBmp(0, std::string(64 * 64, '\x01'))));
    EXPECT_EQ(std::pair(picture.Bitmap().Width(), picture.Bitmap().Height()), std::pair(64, 64));
    // A row of 62 pixels is padded to 64 bytes; the last row's padding may be missing.
    std::string unpadded = EightBitBmp(0, std::string(63 * 64 + 62, '\x01'));
    unpadded.replace(18, 4, std::string("\x3E\x00\x00\x00", 4));
    picture.LoadFromFile(folder.Write("unpadded.bmp", unpadded));
    EXPECT_EQ(std::pair(picture.Bitmap().Width(), picture.Bitmap().Height()), std::pair(62, 64));
    // The old 12-byte header's sizes are unsigned; the largest sizes of the long header are told as they stand, and
    // beyond the most pixels that pictures may have, the size is the reason.
    std::string largest = EightBitBmp(0, std::string(64, '\x01'));
    largest.replace(18, 8, std::string("\xFF\xFF\xFF\x7F\x00\x00\x00\x80", 8));
    largest[28] = 32;
    const struct {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"core.bmp",
         "BM" + std::string("\x5A\0\0\0\0\0\0\0\x1A\0\0\0\x0C\0\0\0\x01\0\x40\x9C\x01\0\x18\0", 24) +
             std::string(64, '\x01'),
         "The file is too short for the picture it declares (1 x 40000 pixels)"},
        {"largest.bmp", largest, "The picture is too large (2147483647 x 2147483648 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            picture.LoadFromFile(folder.Write(c.name, c.file));
            ADD_FAILURE() << "opened";
        } catch (const EInvalidGraphic& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// A few bytes that declare a picture beyond what the reader allocates are refused, not opened as a blank picture.
TEST(Picture, ABitmapTooLargeForItsReaderIsRefusedBeforeItsPixelsAreAllocated) {
    const test::TempFolder folder;
    // Runs, which a short file may hold whole, so that the refusal is the reader's own.
    std::string file = EightBitBmp(1, std::string("\x04\x01\x00\x01", 4));
    for (int field : {18, 22}) file.replace(field, 4, std::string("\x40\x1F\x00\x00", 4));  // 8000 x 8000
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(folder.Write("large.bmp", file)), EInvalidGraphic);
}

}  // namespace
}  // namespace reelpost
