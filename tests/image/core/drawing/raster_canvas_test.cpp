#include "image/core/drawing/raster_canvas.h"

#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"

namespace reelpost::image {
namespace {

struct RasterCanvas : testing::Test {
    RasterCanvas() {
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(44, 44);
        Erase();
    }
    void Erase() { TCanvas(bitmap).FillRect(bitmap.Bounds()); }
    int LevelAt(int x, int y) { return GetGValue(bitmap.Canvas().Pixel(x, y)); }

    TBitmap bitmap;
};

TEST_F(RasterCanvas, OnlySmoothDrawingIsTranslucent) {
    for (const bool smooth : {true, false}) {
        Erase();
        TRasterCanvas canvas(bitmap.Canvas(), true, smooth);
        canvas.Pen.Transparency = 128;
        canvas.Brush.SetColor(clBlack);
        canvas.Brush.SetStyle(bsClear);
        canvas.Rectangle({2, 2, 12, 12});
        EXPECT_NEAR(LevelAt(2, 6), smooth ? 127 : 0, 1);
        EXPECT_NEAR(LevelAt(11, 6), smooth ? 127 : 0, 1);
        for (const int x : {1, 3, 6, 12}) EXPECT_EQ(LevelAt(x, 6), 255);
    }
}

TEST_F(RasterCanvas, ArcsSweepCounterClockwiseUpToAFullTurn) {
    // The ink at the top left, bottom left, bottom right and top right.
    const std::pair<TPoint, std::string_view> cases[] = {
        {{20, 0}, "...#"}, {{0, 20}, "#..#"}, {{20, 40}, "##.#"}, {{30, 20}, "####"}};
    for (const auto& [end, expected] : cases) {
        Erase();
        TRasterCanvas canvas(bitmap.Canvas());
        canvas.Pen.SetWidth(4);
        canvas.Arc({0, 0, 40, 40}, {40, 20}, end);
        std::string ink;
        for (const TPoint at : {TPoint{6, 6}, {6, 35}, {35, 35}, {35, 6}}) ink += LevelAt(at.X, at.Y) < 99 ? '#' : '.';
        EXPECT_EQ(ink, expected);
    }
}

}  // namespace
}  // namespace reelpost::image
