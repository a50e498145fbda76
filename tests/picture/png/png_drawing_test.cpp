#include <QPainter>

#include "picture/png_chunks.h"
#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "png_files.h"
#include "support/temp_folder.h"

namespace reelpost::picture {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const Bytes kEnd = Chunk("IEND", {});

Bytes Rows(std::string_view hex) { return Chunk("IDAT", Deflate(HexToBytes(hex))); }

/// The colours of a bitmap's pixels, row by row.
std::vector<TColor> ColorsOf(const TBitmap& bitmap) {
    std::vector<TColor> colors;
    std::vector<uint32_t> row(bitmap.Width());
    for (int y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadArgb(0, y, row);
        for (uint32_t argb : row) colors.push_back(RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF));
    }
    return colors;
}

std::vector<TColor> DrawnOver(const TPNGPicture& picture, TColor background, const TRect& rect) {
    TBitmap target(rect.Width(), rect.Height(), pf24bit);
    target.Canvas().Brush.Color = background;
    target.Canvas().FillRect(target.Bounds());
    picture.Draw(target.Canvas(), rect);
    return ColorsOf(target);
}

std::vector<TColor> DrawnOver(const TPNGPicture& picture, TColor background) {
    return DrawnOver(picture, background, {0, 0, picture.Width(), picture.Height()});
}

TEST(PngDrawing, DrawsOpaqueImagesStretchedByRepeatingPixels) {
    TPNGPicture picture;
    LoadPicture(picture, PngFile({Header(2, 1, 8, 2), Rows("00 FF0000 0000FF"), kEnd}));
    EXPECT_EQ(picture.TransparencyKind(), tkOpaque);
    EXPECT_THAT(DrawnOver(picture, clWhite, {0, 0, 4, 2}),
                ElementsAre(clRed, clRed, clBlue, clBlue, clRed, clRed, clBlue, clBlue));
}

TEST(PngDrawing, KeysPalettePicturesByIndexNotByColour) {
    // Entries 0 and 2 are both red; only entry 0 is transparent.
    TPNGPicture picture;
    LoadPicture(picture, PngFile({Header(3, 1, 8, 3), Chunk("PLTE", HexToBytes("FF0000 00FF00 FF0000")),
                                  Chunk("tRNS", HexToBytes("00")), Rows("00 000102"), kEnd}));
    EXPECT_EQ(picture.TransparencyKind(), tkColorKey);
    EXPECT_EQ(picture.TransparentColour(), clRed);
    EXPECT_THAT(DrawnOver(picture, clBlue), ElementsAre(clBlue, clLime, clRed));
}

TEST(PngDrawing, KeysSamplesAsTheFileHoldsThem) {
    TPNGPicture grey;
    // Sixteen-bit grey: 00FF is the key, 0000 shows the same level.
    LoadPicture(grey, PngFile({Header(2, 1, 16, 0), Chunk("tRNS", HexToBytes("00FF")), Rows("00 00FF 0000"), kEnd}));
    EXPECT_THAT(DrawnOver(grey, clBlue), ElementsAre(clBlue, clBlack));
    // With a gamma of 1, FB shows the level of the key's FA; a pixel that shows another level is keyed by it.
    TPNGPicture colour;
    LoadPicture(colour, PngFile({Header(3, 1, 8, 2), Chunk("gAMA", HexToBytes("000186A0")),
                                 Chunk("tRNS", HexToBytes("00FA00FA00FA")), Rows("00 FAFAFA FBFBFB 000000"), kEnd}));
    const TColor level = colour.PixelAt(1, 0);
    EXPECT_EQ(level, colour.PixelAt(0, 0));
    EXPECT_THAT(DrawnOver(colour, clBlue), ElementsAre(clBlue, level, clBlack));
    colour.SetPixelAt(2, 0, level);
    EXPECT_THAT(DrawnOver(colour, clBlue), ElementsAre(clBlue, level, clBlue));
}

TEST(PngDrawing, BlendsAsThePictureAlwaysHas) {
    // Two partly transparent entries: alpha 128 of white over black gives 128, alpha 255 copies.
    TPNGPicture palette;
    LoadPicture(palette, PngFile({Header(3, 1, 8, 3), Chunk("PLTE", HexToBytes("FFFFFF 00FF00 102030")),
                                  Chunk("tRNS", HexToBytes("80 40")), Rows("00 000102"), kEnd}));
    EXPECT_EQ(palette.TransparencyKind(), tkAlpha);
    EXPECT_THAT(DrawnOver(palette, clBlack),
                ElementsAre(RGB(128, 128, 128), RGB(0, (255 * 64 + 255) >> 8, 0), RGB(0x10, 0x20, 0x30)));

    // RGB with alpha: clear keeps the background, opaque copies, anything else blends.
    TPNGPicture rgba;
    LoadPicture(rgba, PngFile({Header(3, 1, 8, 6), Rows("00 FF000000 00FF00FF 0000FF80"), kEnd}));
    const TColor background = RGB(10, 20, 30);
    EXPECT_THAT(DrawnOver(rgba, background),
                ElementsAre(background, clLime,
                            RGB((10 * 127 + 255) >> 8, (20 * 127 + 255) >> 8, (255 * 128 + 30 * 127 + 255) >> 8)));

    // Grey with alpha, stretched twice as wide.
    TPNGPicture grey;
    LoadPicture(grey, PngFile({Header(1, 1, 8, 4), Rows("00 FF80"), kEnd}));
    EXPECT_THAT(DrawnOver(grey, clBlack, {0, 0, 2, 1}), ElementsAre(RGB(128, 128, 128), RGB(128, 128, 128)));
}

TEST(PngDrawing, BlendsThroughAPainterWhoseBackgroundCannotBeRead) {
    TPNGPicture picture;
    LoadPicture(picture, PngFile({Header(2, 1, 8, 6), Rows("00 FFFFFF80 00FF0000"), kEnd}));
    QImage target(2, 1, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        TCanvas canvas(painter);
        picture.Draw(canvas, {0, 0, 2, 1});
    }
    EXPECT_NEAR(qRed(target.pixel(0, 0)), 128, 1);
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(PngDrawing, ResizesKeepingTheTopLeftPixelsAndTheirAlpha) {
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        rows += "00";
        for (int x = 0; x < 4; ++x) rows += std::string(6, "0123456789ABCDEF"[4 * y + x]) + "40";
    }
    TPNGPicture picture;
    LoadPicture(picture, PngFile({Header(4, 4, 8, 6), Rows(rows), kEnd}));
    picture.Resize(2, 2);
    EXPECT_EQ(picture.PixelAt(1, 1), RGB(0x55, 0x55, 0x55));
    EXPECT_EQ(picture.AlphaRow(1)[1], 0x40);
    picture.Resize(3, 3);
    EXPECT_EQ(picture.PixelAt(1, 1), RGB(0x55, 0x55, 0x55));
    EXPECT_EQ(picture.PixelAt(2, 2), clBlack);
    EXPECT_EQ(picture.AlphaRow(2)[2], 255);
    EXPECT_EQ(picture.AlphaRow(0)[1], 0x40);
    EXPECT_THAT(PngcheckSays(Saved(picture)), HasSubstr("3 x 3 image"));
    try {
        picture.Resize(0, 3);
        ADD_FAILURE();
    } catch (const EPNGInvalidNewSize& error) {
        EXPECT_STREQ(error.what(), "The new size provided for image resizing is invalid.");
    }
    TPNGPicture empty;
    EXPECT_THROW(empty.Resize(2, 2), EPNGHeaderNotPresent);

    // Packed pixels: what the unused bits of a row's last byte held, in the file or before a cut, does not come
    // back as pixels when the picture grows.
    for (const char* width : {"03", "08"}) {
        SCOPED_TRACE(width);
        TPNGPicture packed;
        LoadPicture(packed, PngFile({Chunk("IHDR", HexToBytes(std::string("000000") + width + "00000001 01 00 000000")),
                                     Rows("00 FF"), kEnd}));
        packed.Resize(3, 1);
        packed.Resize(8, 1);
        EXPECT_EQ(packed.PixelAt(2, 0), clWhite);
        for (int x = 3; x < 8; ++x) EXPECT_EQ(packed.PixelAt(x, 0), clBlack) << x;
    }
}

TEST(PngDrawing, ReadsAndWritesPixels) {
    // A palette read with gamma holds its entries corrected already; they come back as they are.
    TPNGPicture palette;
    LoadPicture(palette, PngFile({Header(2, 1, 4, 3), Chunk("gAMA", HexToBytes("000186A0")),
                                  Chunk("PLTE", HexToBytes("404040 C0C0C0")), Rows("00 01"), kEnd}));
    const uint8_t corrected = palette.GammaLookup[0x40];
    EXPECT_NE(corrected, 0x40);
    EXPECT_EQ(palette.PixelAt(0, 0), RGB(corrected, corrected, corrected));
    EXPECT_EQ(palette.PixelAt(2, 0), 0u);
    EXPECT_EQ(palette.PixelAt(-1, 0), 0u);
    palette.SetPixelAt(0, 0, RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(palette.PixelAt(0, 0), palette.PixelAt(1, 0));
    palette.SetPixelAt(5, 0, clBlack);

    TPNGPicture rgb;
    LoadPicture(rgb, PngFile({Header(1, 1, 8, 2), Rows("00 102030"), kEnd}));
    rgb.SetPixelAt(0, 0, clYellow);
    EXPECT_EQ(rgb.PixelAt(0, 0), clYellow);
    EXPECT_EQ(LargestDifference(JudgedPixels(Saved(rgb)), Rgba{255, 255, 0, 255}), 0);
}

TEST(PngDrawing, MakesPicturesOfBitmaps) {
    TBitmap bitmap(3, 1, pf24bit);
    bitmap.WriteArgb(0, 0, std::vector<uint32_t>{0xFF102030, 0xFFFF00FF, 0xFF000000});
    bitmap.SetTransparentColor(clFuchsia);
    TPNGPicture picture;
    picture.Assign(bitmap);
    EXPECT_EQ(picture.TransparencyKind(), tkColorKey);
    EXPECT_EQ(picture.ChunkList.FindChunk<TChunktRNS>()->PayloadSize(), 6u);
    EXPECT_THAT(DrawnOver(picture, clLime), ElementsAre(RGB(0x10, 0x20, 0x30), clLime, clBlack));
    // The key stays in the saved file.
    const Bytes saved = Saved(picture);
    EXPECT_THAT(PngcheckSays(saved), HasSubstr("red = 0x00ff, green = 0x0000, blue = 0x00ff"));
    EXPECT_EQ(LargestDifference(JudgedPixels(saved), Rgba{0x10, 0x20, 0x30, 255, 0, 0, 0, 0, 0, 0, 0, 255}), 0);

    // A palette bitmap whose key is none of its colours makes no entry transparent.
    TBitmap indexed(2, 1, pf1bit);
    indexed.WriteArgb(0, 0, std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000});
    indexed.SetTransparentColor(clRed);
    TPNGPicture keyed;
    keyed.Assign(indexed);
    EXPECT_THAT(DrawnOver(keyed, clLime), ElementsAre(clWhite, clBlack));
    const Bytes keyed_file = Saved(keyed);
    EXPECT_THAT(PngcheckSays(keyed_file), HasSubstr("No errors detected"));
    EXPECT_EQ(LargestDifference(JudgedPixels(keyed_file), Rgba{255, 255, 255, 255, 0, 0, 0, 255}), 0);

    TBitmap keyed_back;
    keyed_back.Assign(keyed);
    EXPECT_FALSE(keyed_back.TransparentColor().has_value());

    // A bitmap made of a keyed picture leaves out the same pixels.
    TBitmap back;
    back.Assign(picture);
    EXPECT_EQ(back.PixelFormat(), pf24bit);
    EXPECT_EQ(back.TransparentColor(), clFuchsia);
    EXPECT_EQ(ColorsOf(back)[0], RGB(0x10, 0x20, 0x30));
    TBitmap shown(3, 1, pf24bit);
    shown.Canvas().Brush.Color = clLime;
    shown.Canvas().FillRect(shown.Bounds());
    back.Draw(shown.Canvas(), shown.Bounds());
    EXPECT_THAT(ColorsOf(shown), ElementsAre(RGB(0x10, 0x20, 0x30), clLime, clBlack));

    // Likewise through a palette: two-level grey keyed at white.
    TPNGPicture grey;
    LoadPicture(grey, PngFile({Header(3, 1, 1, 0), Chunk("tRNS", HexToBytes("0001")), Rows("00 40"), kEnd}));
    TBitmap grey_back;
    grey_back.Assign(grey);
    EXPECT_EQ(grey_back.PixelFormat(), pf1bit);
    EXPECT_EQ(grey_back.TransparentColor(), clWhite);
    shown.Canvas().FillRect(shown.Bounds());
    grey_back.Draw(shown.Canvas(), shown.Bounds());
    EXPECT_THAT(ColorsOf(shown), ElementsAre(clBlack, clLime, clBlack));
}

TEST(PngDrawing, CopiesWithTheGammaTheirPixelsWereReadWith) {
    const Bytes file = PngFile({Header(2, 1, 8, 2), Chunk("gAMA", HexToBytes("0000B18F")),
                                Chunk("PLTE", HexToBytes("102030")), Rows("00 204060 80A0C0"), kEnd});
    TPNGPicture picture;
    LoadPicture(picture, file);
    TPNGPicture copy;
    copy.Assign(picture);
    EXPECT_EQ(Saved(copy), Saved(picture));
    EXPECT_EQ(copy.PixelAt(1, 0), picture.PixelAt(1, 0));
}

TEST(PngDrawing, IsThePictureFormatOfPngFiles) {
    RegisterPngPictureFormat();
    const test::TempFolder folder;
    const Path path = folder.Write("a.png", AsText(PngFile({Header(1, 1, 8, 0), Rows("00 7F"), kEnd})));
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TPNGPicture*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 1);
    TPicture copy;
    copy.Assign(picture);
    EXPECT_EQ(static_cast<TPNGPicture*>(copy.Graphic())->PixelAt(0, 0), RGB(0x7F, 0x7F, 0x7F));
}

}  // namespace
}  // namespace reelpost::picture
