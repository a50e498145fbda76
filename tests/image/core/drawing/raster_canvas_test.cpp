#include "image/core/drawing/raster_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_bridge.h"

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
    /// 'P' for the pen's red, 'B' for the brush's blue, '.' for the white that was there, '?' for anything else.
    char InkAt(int x, int y) {
        const TColor color = bitmap.Canvas().Pixel(x, y);
        const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
        if (r > 200 && g < 60 && b < 60) return 'P';
        if (b > 200 && r < 60 && g < 60) return 'B';
        return r > 240 && g > 240 && b > 240 ? '.' : '?';
    }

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

TEST_F(RasterCanvas, SmoothShapesFillWithTheBrushAndOutlineWithThePen) {
    using Draw = void (*)(TRasterCanvas&);
    const struct {
        const char* name;
        Draw draw;
        std::vector<TPoint> points;
        std::string_view expected;
    } cases[] = {
        {"rectangle",
         [](TRasterCanvas& c) {
             c.Rectangle({4, 4, 24, 24});
         },
         {{4, 14}, {23, 14}, {14, 4}, {14, 14}, {27, 14}, {4, 4}},
         "PPPB.P"},
        {"ellipse",
         [](TRasterCanvas& c) {
             c.Ellipse({4, 4, 24, 24});
         },
         {{4, 14}, {23, 14}, {14, 4}, {14, 14}, {27, 14}, {5, 5}},
         "PPPB.."},
        {"rounded rectangle",
         [](TRasterCanvas& c) {
             c.RoundRect({4, 4, 24, 24}, 12, 12);
         },
         {{4, 14}, {24, 14}, {14, 4}, {14, 14}, {27, 14}, {4, 4}},
         "PPPB.."},
        {"polygon",
         [](TRasterCanvas& c) {
             c.Polygon(std::array<TPoint, 3>{{{4, 4}, {24, 4}, {4, 24}}});
         },
         {{4, 14}, {14, 4}, {8, 8}, {20, 20}},
         "PPB."},
        {"polyline",
         [](TRasterCanvas& c) {
             c.Polyline(std::array<TPoint, 3>{{{4, 30}, {40, 30}, {40, 40}}});
         },
         {{20, 30}, {40, 35}, {30, 35}},
         "PP."},
        {"filled rectangle",
         [](TRasterCanvas& c) {
             c.FillRect({4, 4, 24, 24});
         },
         {{4, 4}, {23, 23}, {24, 24}, {3, 14}},
         "BB.."},
        {"connected lines",
         [](TRasterCanvas& c) {
             c.MoveTo(4, 30);
             c.LineTo(20, 30);
             c.LineTo(20, 40);
         },
         {{12, 30}, {20, 35}, {12, 35}},
         "PP."},
        {"a line that leaves the pen where it was",
         [](TRasterCanvas& c) {
             c.MoveTo(4, 4);
             c.DrawLine(30, 30, 40, 30);
             c.LineTo(4, 20);
         },
         {{35, 30}, {4, 12}, {17, 17}},
         "PP."},
        {"a clear pen",
         [](TRasterCanvas& c) {
             c.Pen.SetStyle(psClear);
             c.Rectangle({4, 4, 24, 24});
         },
         {{5, 14}, {14, 14}, {2, 14}},
         "BB."},
        {"a clear brush",
         [](TRasterCanvas& c) {
             c.Brush.SetStyle(bsClear);
             c.Ellipse({4, 4, 24, 24});
         },
         {{4, 14}, {14, 14}},
         "P."},
    };
    for (const auto& test : cases) {
        Erase();
        TRasterCanvas canvas(bitmap.Canvas());
        canvas.Pen.SetColor(clRed);
        canvas.Pen.SetWidth(3);
        canvas.Pen.SetStyle(psSolid);
        canvas.Brush.SetColor(clBlue);
        canvas.Brush.SetStyle(bsSolid);
        test.draw(canvas);
        std::string ink;
        for (const TPoint at : test.points) ink += InkAt(at.X, at.Y);
        EXPECT_EQ(ink, test.expected) << test.name;
    }
}

TEST_F(RasterCanvas, HatchesShowTheirBackgroundOnlyAsOpaqueAsAsked) {
    for (const int back_transparency : {0, 255}) {
        Erase();
        TRasterCanvas canvas(bitmap.Canvas());
        canvas.Pen.SetStyle(psClear);
        canvas.Brush.SetColor(clBlue);
        canvas.Brush.SetStyle(bsCross);
        canvas.Brush.HatchBackColor = clRed;
        canvas.Brush.HatchBackTransparency = back_transparency;
        canvas.FillRect({0, 0, 40, 40});
        std::string inks;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) inks += InkAt(x, y);
        }
        EXPECT_GT(std::ranges::count(inks, 'B'), 40);
        EXPECT_GT(std::ranges::count(inks, back_transparency ? 'P' : '.'), 400);
        EXPECT_EQ(std::ranges::count(inks, back_transparency ? '.' : 'P'), 0);
    }
}

TEST(RasterCanvasRun, OnALentPainterDrawsAsOnABitmapAndLeavesThePainterAsItWas) {
    // Shapes that set the painter differently in turn: widths, translucency, hatches, antialiasing on and off.
    const auto draw = [](TRasterCanvas& c) {
        c.Pen.SetColor(clRed);
        c.Brush.SetColor(clBlue);
        c.Brush.SetStyle(bsSolid);
        c.Rectangle({2, 2, 20, 14});
        c.Pen.SetWidth(3);
        c.Ellipse({10, 6, 40, 30});
        c.Pen.Transparency = 100;
        c.Brush.SetStyle(bsDiagCross);
        c.Brush.HatchBackColor = clYellow;
        c.Brush.HatchBackTransparency = 200;
        c.Polygon(std::array<TPoint, 3>{{{4, 40}, {22, 16}, {40, 42}}});
        c.SetSmoothingMode(smNone);
        c.Pen.SetWidth(1);
        c.Pen.Transparency = 255;
        c.Brush.SetStyle(bsSolid);
        c.Brush.SetColor(clLime);
        c.Rectangle({24, 24, 42, 40});
        c.SetSmoothingMode(smAntiAlias);
        c.Polyline(std::array<TPoint, 3>{{{1, 42}, {30, 3}, {43, 20}}});
    };
    TBitmap bitmap(44, 44, pf32bit);
    bitmap.Canvas().Brush = {.Color = clWhite, .Style = bsSolid};
    bitmap.Canvas().FillRect(bitmap.Bounds());
    {
        TRasterCanvas canvas(bitmap.Canvas());
        draw(canvas);
        draw(canvas);
    }

    QImage image(44, 44, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(Qt::green, 5);
    painter.setPen(pen);
    painter.setBrush(Qt::magenta);
    {
        TCanvas lent(painter);
        TRasterCanvas canvas(lent);
        draw(canvas);
        EXPECT_EQ(lent.ClipRect(), (TRect{0, 0, 44, 44}));
        // Drawing of any other kind finds the painter as the canvas was given it.
        lent.Paint({0, 0, 44, 44}, [&](QPainter& p) {
            EXPECT_EQ(p.pen(), pen);
            EXPECT_EQ(p.brush(), QBrush(Qt::magenta));
            EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
            EXPECT_TRUE(p.worldTransform().isIdentity());
        });
        draw(canvas);
    }
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), QBrush(Qt::magenta));
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_TRUE(painter.worldTransform().isIdentity());
    painter.end();

    int differing = 0;
    for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 44; ++x) {
            const QRgb drawn = image.pixel(x, y);
            differing += bitmap.Canvas().Pixel(x, y) != RGB(qRed(drawn), qGreen(drawn), qBlue(drawn));
        }
    }
    EXPECT_EQ(differing, 0);
}

// Opaque outlined rectangles take a shorter way to the pixels; they must come out as the painter itself draws them,
// over any pixels, partly off the image, small or large, filled or not, and after other shapes of the same run.
TEST(RasterCanvasRun, RectanglesComeOutAsThePainterDrawsThem) {
    constexpr int kSize = 60;
    std::minstd_rand random(5);
    const auto noise = [&](QImage& image) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) image.setPixel(x, y, 0xff000000 | (uint32_t(random()) & 0xffffff));
    };
    int differing = 0, drawn = 0;
    for (int round = 0; round < 300; ++round) {
        QImage ours(kSize, kSize, QImage::Format_RGB32);
        noise(ours);
        QImage theirs = ours.copy();
        const int x = int(random() % 70) - 10, y = int(random() % 70) - 10;
        const TRect rect{x, y, x + 1 + int(random() % 30), y + 1 + int(random() % 30)};
        const TColor pen = RGB(random() % 256, random() % 256, random() % 256);
        const TColor brush = RGB(random() % 256, random() % 256, random() % 256);
        const bool filled = round % 3 != 0;
        {
            QPainter painter(&ours);
            TCanvas lent(painter);
            TRasterCanvas canvas(lent);
            canvas.Pen.SetColor(pen);
            canvas.Brush.SetColor(brush);
            canvas.Brush.SetStyle(filled ? bsSolid : bsClear);
            canvas.Ellipse({5, 5, 20, 30});
            canvas.Rectangle(rect);
        }
        {
            QPainter painter(&theirs);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(0.5, 0.5);
            const QPen outline(ToQColor(pen), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            painter.setPen(outline);
            painter.setBrush(filled ? QBrush(ToQColor(brush)) : QBrush());
            painter.drawEllipse(QRectF(5, 5, 14, 24));
            const QRectF box(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
            if (filled) painter.fillRect(box.adjusted(0.5, 0.5, -0.5, -0.5), ToQColor(brush));
            painter.setBrush(QBrush());
            painter.drawRect(box);
        }
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) {
                differing += ours.pixel(px, py) != theirs.pixel(px, py);
                drawn += ours.pixel(px, py) == (0xff000000 | ToQColor(pen).rgb());
            }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 10000);
}

}  // namespace
}  // namespace reelpost::image
