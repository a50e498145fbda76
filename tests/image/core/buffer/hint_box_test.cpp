#include "image/core/drawing/hint_box.h"

#include "images.h"

namespace reelpost::image {
namespace {

TEST(HintBox, StaysInsideItsLimitAndCanBeTakenBack) {
    TRasterBitmap screen = Waves(200, 80);
    TCanvas& canvas = screen.GetPlatformCanvas();
    TBitmap saved;
    int x = 190, y = -5;
    DrawHintBox(canvas, x, y, u"12 px", {}, {.Color = clLime}, saved, screen.Size(), clRed, clBlue);
    EXPECT_EQ((TPoint{x + saved.Width(), y}), (TPoint{199, 0}));
    EXPECT_EQ(canvas.Pixel(x + 6, 10), clRed);
    EXPECT_EQ(canvas.Pixel(x + 7, 10), clLime);
    EXPECT_EQ(canvas.Pixel(198, 10), clBlue);

    canvas.Draw(x, y, saved);
    EXPECT_TRUE(BitmapsEqual(screen, Waves(200, 80)));
}

TEST(HintBox, TranslucentOneIsAsWideAsTheOtherText) {
    TBitmap screen(200, 80, pf24bit);
    int x = -3, y = 4;
    DrawTranslucentHintBox(screen.Canvas(), x, y, u"", u"a rather long text");
    EXPECT_EQ(x, 0);
    EXPECT_EQ(screen.Canvas().Pixel(60, 22), RGB(128, 128, 48));
    EXPECT_EQ(screen.Canvas().Pixel(60, 10), clGray);
    EXPECT_EQ(screen.Canvas().Pixel(60, 9), clBlack);
}

}  // namespace
}  // namespace reelpost::image
