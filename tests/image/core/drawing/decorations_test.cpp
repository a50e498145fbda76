#include <gmock/gmock.h>

#include <QPainter>

#include "image/core/color/color_table.h"
#include "image/core/drawing/frame_3d.h"
#include "image/core/drawing/grey_backgrounds.h"
#include "image/core/drawing/shadows.h"
#include "image/core/filters/gaussian_blur.h"
#include "picture_text.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {
namespace {

const Legend kLegend{{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}};

int LevelAt(TBitmap& bitmap, int x, int y) { return GetGValue(bitmap.Canvas().Pixel(x, y)); }

/// The two strips of a rectangle whose bottom right corner is (10, 10).
void DrawCornerShadow(TCanvas& canvas, TBitmap* bitmap) {
    DrawRightShadow(canvas, bitmap, {10, 0, 15, 13}, skDarken);
    DrawBottomShadow(canvas, bitmap, {0, 10, 14, 15}, skDarken);
}

TEST(Shadows, StripsMeetWithoutDarkeningAPixelTwice) {
    TBitmap direct = WhiteBitmap(16, 16), through_canvas = WhiteBitmap(16, 16), clipped = WhiteBitmap(12, 12);
    DrawCornerShadow(direct.Canvas(), &direct);
    DrawCornerShadow(through_canvas.Canvas(), nullptr);
    DrawCornerShadow(clipped.Canvas(), &clipped);
    QImage window = ToQImage(WhiteBitmap(16, 16));
    {
        QPainter painter(&window);
        TCanvas canvas(painter);
        DrawCornerShadow(canvas, nullptr);
    }

    const int levels[] = {51, 81, 118, 158, 195, 221};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int expected = std::min(x, y) < 6 || std::max(x, y) < 10 ? 255 : levels[std::max(x, y) - 10];
            ASSERT_EQ(LevelAt(direct, x, y), expected) << x << ", " << y;
            ASSERT_EQ(LevelAt(through_canvas, x, y), expected) << x << ", " << y;
            ASSERT_NEAR(qGreen(window.pixel(x, y)), expected, 1) << x << ", " << y;
        }
    }
    EXPECT_EQ(LevelAt(clipped, 11, 11), levels[1]);
}

TEST(Shadows, SolidAndRampStrips) {
    TBitmap bitmap = WhiteBitmap(7, 4);
    bitmap.Canvas().Brush.Color = clBlack;
    DrawBottomShadow(bitmap.Canvas(), &bitmap, {0, 0, 5, 2}, skSolid);
    DrawRightShadow(bitmap.Canvas(), &bitmap, {3, 0, 2, 3}, skGreyRamp);
    EXPECT_EQ(PictureText(bitmap, kLegend), "...###.\n...###.\n.......\n.......\n");

    bitmap = WhiteBitmap(6, 32);
    DrawRightShadow(bitmap.Canvas(), &bitmap, {0, 0, 3, 29}, skGreyRamp);
    EXPECT_EQ(LevelAt(bitmap, 0, 0), 255);
    EXPECT_EQ(LevelAt(bitmap, 0, 5), 154);
    EXPECT_EQ(LevelAt(bitmap, 0, 27), 93);
    EXPECT_EQ(LevelAt(bitmap, 0, 28), 255);
    EXPECT_EQ(LevelAt(bitmap, 3, 30), 198);
}

TEST(Shadows, TheSoftOneEqualsTheWholeShapeBlurred) {
    const TRect edges{3, 8, 50, 37};
    TBitmap bitmap = WhiteBitmap(60, 41);
    DrawSoftShadow(bitmap, edges);

    TRasterBitmap cover(48 + 10, 30 + 10, ra8g);
    cover.FillRegion(5, 5, 5 + 49, 5 + 31, 255);
    GaussianBlur(cover, 2.5);
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 60; ++x) {
            const TPoint at = TPoint{x + 5, y + 5} - edges.TopLeft();
            const bool shaded = cover.Bounds().Contains(at) && !edges.Contains({x, y});
            const double factor = shaded ? 1 - cover.GetPixelByte(at.X, at.Y) / 255.0 : 1;
            ASSERT_EQ(LevelAt(bitmap, x, y), Trunc(255 * factor)) << x << ", " << y;
        }
    }
    EXPECT_LT(LevelAt(bitmap, 51, 20), LevelAt(bitmap, 2, 20));
    DrawSoftShadow(bitmap, {-500000, -500000, 20, 20});
}

TEST(Frame3D, HasTwoColours) {
    TBitmap bitmap = WhiteBitmap(5, 4);
    bitmap.Canvas().Pen = {clBlue, 3, psDot, pmXor};
    DrawFrame3D(bitmap.Canvas(), {0, 0, 3, 3}, clBlack, clRed);
    EXPECT_EQ(PictureText(bitmap, kLegend), "###..\n#..r.\n#..r.\nrrrr.\n");
}

TEST(GreyBackgrounds, StripesAndStreaks) {
    TBitmap bitmap;
    FillGreyStripes(bitmap, 10, 6);
    const int stripes[] = {240, 251, 255, 251, 240, 251};
    for (int y = 0; y < 6; ++y) EXPECT_EQ(LevelAt(bitmap, 9, y), stripes[y]);

    FillGreyNoiseGradient(bitmap, 400, 200);
    std::set<int> edge, middle;
    for (int y = 0; y < 200; ++y) {
        edge.insert(LevelAt(bitmap, 0, y));
        middle.insert(LevelAt(bitmap, 200, y));
    }
    EXPECT_THAT(edge, testing::Each(testing::AllOf(testing::Ge(160), testing::Le(170))));
    EXPECT_THAT(middle, testing::Each(testing::AllOf(testing::Ge(208), testing::Le(218))));
    EXPECT_GT(middle.size(), 5u);
}

TEST(ColorTable, IsRecognisedAsGreyAndCopied) {
    TBitmap bitmap(1, 1, pf8bit);
    SetGrayDIBColorTable(bitmap);
    EXPECT_TRUE(IsGrayDIBColorTable(bitmap));
    std::vector<TColor> table = bitmap.Palette();
    table[7] = RGB(7, 7, 8);
    bitmap.SetPalette(table);
    EXPECT_FALSE(IsGrayDIBColorTable(bitmap));

    TRasterBitmap image(1, 1, ra8p);
    CopyDIBColorTableToPalette(bitmap, image);
    EXPECT_EQ(image.GetPaletteEntry(7), MakeRGB(7, 7, 8));
    EXPECT_EQ(image.GetPaletteEntry(255), kWhite);
}

}  // namespace
}  // namespace reelpost::image
