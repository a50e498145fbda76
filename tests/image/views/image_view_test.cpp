#include <QScrollBar>
#include <QWheelEvent>

#include "image/codecs/zlib/z_streams.h"
#include "image/io/image_io.h"
#include "image_view_fixtures.h"
#include "platform/base/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_bridge.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using test::OutputOf;
using testing::ElementsAre;

TRGB BackBufferPixel(TImageView& view, int x, int y) {
    TRasterBitmap pixels;
    pixels.WrapPlatformBitmap(&view.GetBackBuffer());
    return pixels.GetPixelRGB(x, y);
}

// Zoom, scrolling and mapping.

TEST(ImageView, MapsEveryWindowPixelToTheImagePixelDrawnThere) {
    for (const double zoom : {33.0, 100.0, 400.0}) {
        SCOPED_TRACE(zoom);
        ShownView shown(200, 160);
        ExposedView& view = *shown.view;
        view.SetBackground(RGB(0, 0, 200));
        view.GetRasterBitmap()->Assign(Coordinates(150, 120));
        view.Update();
        view.SetZoom(zoom);
        if (zoom == 400) view.SetViewXY(57, 31);
        view.Repaint();

        const QImage window = view.viewport()->grab().toImage();
        int checked = 0;
        for (int y = 0; y < view.ClientHeight(); ++y) {
            for (int x = 0; x < view.ClientWidth(); ++x) {
                const TRGB drawn = BackBufferPixel(view, x, y);
                ASSERT_EQ(ToColor(window.pixelColor(x, y)), RGB(drawn.R, drawn.G, drawn.B)) << x << "," << y;
                const TPoint offset = view.Offset();
                const bool on_image = x >= offset.X && x < offset.X + view.VisibleX().dest && y >= offset.Y &&
                                      y < offset.Y + view.VisibleY().dest;
                if (!on_image) {
                    ASSERT_EQ(drawn, MakeRGB(0, 0, 200)) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(drawn, MakeRGB(view.ScreenToBitmapX(x), view.ScreenToBitmapY(y), 77)) << x << "," << y;
                // The first window pixel of a column maps back to it.
                const int column = view.ScreenToBitmapX(x);
                ASSERT_LE(view.BitmapToScreenX(column), x);
                ASSERT_EQ(view.ScreenToBitmapX(view.BitmapToScreenX(column)), column);
                ++checked;
            }
        }
        EXPECT_GT(checked, 1000);
    }
}

TEST(ImageView, KeepsTheImagePointAtTheCentreWhileZooming) {
    ShownView shown(200, 150);
    ExposedView& view = *shown.view;
    view.SetScrollBars(ssNone);
    view.GetRasterBitmap()->Assign(Coordinates(200, 150));
    view.GetRasterBitmap()->Reallocate(400, 300, ra24RGB);
    view.Update();
    view.ZoomToFit();
    EXPECT_DOUBLE_EQ(view.ZoomX(), 50);
    // Zooming into a fitted image stays at its centre, not at its top left corner.
    for (const double zoom : {100.0, 400.0, 150.0, 33.0}) {
        SCOPED_TRACE(zoom);
        view.SetZoom(zoom);
        // Within a window pixel.
        const double tolerance = std::max(1.0, 100 / zoom);
        EXPECT_NEAR(view.ScreenToBitmapX(100), 200, tolerance);
        EXPECT_NEAR(view.ScreenToBitmapY(75), 150, tolerance);
    }
}

Bytes BackBufferBytes(TImageView& view) {
    TBitmap& buffer = view.GetBackBuffer();
    Bytes bytes;
    for (int y = 0; y < buffer.Height(); ++y)
        bytes.insert(bytes.end(), buffer.ScanLine(y), buffer.ScanLine(y) + 3 * buffer.Width());
    return bytes;
}

/// What the display and the back buffer show equals what composing and painting anew gives.
void ExpectShowsAFreshComposition(TImageView& view) {
    const QImage shown_now = ShownPixels(*view.viewport());
    const QImage painted = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const Bytes composed = BackBufferBytes(view);
    view.Update();
    view.Repaint();
    ASSERT_TRUE(composed == BackBufferBytes(view)) << "the composed pixels differ";
    ASSERT_EQ(shown_now.size(), painted.size());
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            ASSERT_EQ(shown_now.pixel(x, y), painted.pixel(x, y)) << x << "," << y;
}

/// A view of its own class, as descendants always compose anew, shown at 200 x 160.
struct PlainShownView {
    explicit PlainShownView(const TRasterBitmap& image) : view(*new TImageView(&window)) {
        view.SetBorderStyle(bsNone);
        view.setGeometry(0, 0, 200, 160);
        window.resize(200, 160);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        view.GetRasterBitmap()->Assign(image);
        view.Update();
    }
    QWidget window;
    TImageView& view;
};

TEST(ImageView, PanningShowsWhatComposingAnewShows) {
    const std::vector<std::pair<const char*, std::function<void(TImageView&)>>> settings{
        {"plain", [](TImageView&) {}},
        {"with the version text, which stays in place", [](TImageView& view) { view.SetDrawVersion(true); }},
        {"with a second layer",
         [](TImageView& view) {
             view.AddLayer();
             view.GetRasterBitmap()->Assign(Coordinates(60, 40, 200));
             view.CurrentLayerObject().PosX = 30;
             view.Update();
         }},
    };
    for (const auto& [name, set] : settings) {
        SCOPED_TRACE(name);
        // Every pixel tells its column and row, also beyond 255.
        const auto tell = [](int x, int y) { return MakeRGB(x, y, x / 256 * 100 + y / 256 * 50); };
        PlainShownView shown(Pattern(420, 330, tell));
        TImageView& view = shown.view;
        set(view);
        view.SetViewXY(100, 80);
        for (const TPoint step : {TPoint{7, 3}, {-5, 0}, {0, -4}, {-3, 2}, {1, 0}, {150, 0}, {-190, -150}, {0, 1}}) {
            SCOPED_TRACE(testing::Message() << step.X << "," << step.Y);
            view.SetViewXY(view.ViewX() + step.X, view.ViewY() + step.Y);
            ExpectShowsAFreshComposition(view);
            if (view.LayersCount() == 1) {
                ASSERT_EQ(BackBufferPixel(view, 5, 9), tell(view.ViewX() + 5, view.ViewY() + 9));
            }
        }
    }
}

TEST(ImageView, PanningShowsWhatChangedWithoutAnUpdate) {
    // A scroll composes and paints anew, so it sees what changed through the image's bitmap or went from the window.
    const TRasterBitmap image = Coordinates(420, 330);
    const std::vector<std::pair<const char*, std::function<void(TImageView&)>>> changes{
        {"pixels written into the image's rows",
         [](TImageView& view) {
             TRasterBitmap& shown = *view.GetRasterBitmap();
             for (int y = 90; y < 200; ++y) std::memset(shown.RowPointer(y) + 3 * 120, 0xC8, 3 * 150);
         }},
        {"the image replaced by another of its size",
         [](TImageView& view) { view.GetRasterBitmap()->Assign(Coordinates(420, 330, 9)); }},
        {"a drawing over the window whose event is taken away",
         [](TImageView& view) {
             view.OnDrawCanvas = [](TComponent*, TCanvas& canvas, const TRect&) {
                 canvas.Brush.Color = 0x0000FF;
                 canvas.FillRect({40, 30, 90, 70});
             };
             view.Repaint();
             view.OnDrawCanvas = nullptr;
         }},
        {"the layer put back in its place",
         [](TImageView& view) {
             view.CurrentLayerObject().PosX = 12;
             view.Update();
             view.Repaint();
             view.CurrentLayerObject().PosX = 0;
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        PlainShownView shown(image);
        shown.view.SetViewXY(100, 80);
        change(shown.view);
        shown.view.SetViewXY(shown.view.ViewX() + 4, shown.view.ViewY() - 3);
        ExpectShowsAFreshComposition(shown.view);
    }
}

TEST(ImageView, ScrollBarsTakeTheirPositionAtOnceAndShowItOnceTheEventsAreHandled) {
    ShownView shown(200, 160);
    ExposedView& view = *shown.view;
    view.GetRasterBitmap()->Assign(Coordinates(600, 500));
    view.Update();
    QScrollBar& bar = *view.horizontalScrollBar();
    const QImage before = ShownPixels(bar);
    for (int step = 0; step < 20; ++step) view.SetViewXY(view.ViewX() + 10, view.ViewY());
    EXPECT_EQ(bar.value(), Trunc(200 / ((view.GetViewWidth() + view.GetMaxViewXY().X) / 65536.0)));
    QCoreApplication::processEvents();
    const QImage after = ShownPixels(bar);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, bar.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(ImageView, ScrollsOneExtraPixelOnceTheImageOverflowsByMoreThanTen) {
    ExposedView view;
    view.SetOffScreen(true);
    view.resize(500, 400);
    struct Case {
        int width, height;
        TPoint max;
    };
    for (const Case& c : {Case{1000, 800, {501, 401}}, Case{510, 400, {10, 0}}, Case{300, 200, {0, 0}}}) {
        view.GetRasterBitmap()->Reallocate(c.width, c.height, ra24RGB);
        view.Update();
        EXPECT_EQ(view.GetMaxViewXY(), c.max) << c.width;
    }
    view.GetRasterBitmap()->Reallocate(1000, 800, ra24RGB);
    view.Update();
    view.SetViewXY(9999, -5);
    EXPECT_EQ(TPoint(view.ViewX(), view.ViewY()), TPoint(501, 0));
}

TEST(ImageView, IgnoresZoomsThatChangeNothing) {
    ShownView shown(100, 100);
    ExposedView& view = *shown.view;
    view.GetRasterBitmap()->Reallocate(300, 300, ra24RGB);
    view.Update();
    int changes = 0;
    view.OnViewChange = [&](TComponent*, int) { ++changes; };
    for (const double zoom : {0.0, -5.0, 100.0}) view.SetZoom(zoom);
    EXPECT_EQ(changes, 0);
    EXPECT_DOUBLE_EQ(view.ZoomX(), 100);
    view.SetZoom(200);
    EXPECT_EQ(changes, 1);
}

TEST(ImageView, ZoomsOutWithTheWheelTurnedForward) {
    ShownView shown(200, 200);
    ExposedView& view = *shown.view;
    view.GetRasterBitmap()->Reallocate(300, 300, ra24RGB);
    view.Update();
    const auto turn = [&](int delta) {
        const QPointF at(50, 50);
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    };
    turn(120);
    EXPECT_DOUBLE_EQ(view.ZoomX(), 92);
    turn(-120);
    EXPECT_DOUBLE_EQ(view.ZoomX(), 99);
    view.MouseWheelParams.Action = waScroll;
    view.SetZoom(200);
    const int before = view.ViewY();
    turn(-120);
    EXPECT_EQ(view.ViewY(), before + Round(view.ClientHeight() * 0.08));
    view.AutoFit = true;
    view.Update();
    const double fitted = view.ZoomX();
    view.MouseWheelParams.Action = waZoom;
    turn(120);
    EXPECT_DOUBLE_EQ(view.ZoomX(), fitted);
}

TEST(ImageView, FollowsTheScrollBoxOnlyWithTracking) {
    ShownView shown(200, 200);
    ExposedView& view = *shown.view;
    view.GetRasterBitmap()->Reallocate(1000, 1000, ra24RGB);
    view.Update();
    view.VerticalScrollBarParams.Tracking = false;
    view.Scrolled(sbVertical, scTrack, 20000);
    EXPECT_EQ(view.ViewY(), 0);
    view.Scrolled(sbVertical, scEndScroll, 20000);
    EXPECT_GT(view.ViewY(), 200);
    view.Scrolled(sbVertical, scTop, 0);
    EXPECT_EQ(view.ViewY(), 0);
    view.Scrolled(sbVertical, scLineDown, 0);
    view.Scrolled(sbVertical, scPageDown, 0);
    EXPECT_EQ(view.ViewY(), 1 + view.ClientHeight());
    view.Scrolled(sbVertical, scBottom, 0);
    EXPECT_EQ(view.ViewY(), view.GetMaxViewXY().Y);
}

TEST(ImageView, NavigatorFollowsTheViewAndMovesIt) {
    ShownView shown(200, 150), small(100, 80);
    ExposedView& view = *shown.view;
    ExposedView& navigator = *small.view;
    view.GetRasterBitmap()->Assign(Coordinates(250, 200));
    view.Update();
    view.SetZoom(200);
    view.SetNavigator(&navigator);
    EXPECT_EQ(navigator.GetRasterBitmap(), view.GetRasterBitmap());
    EXPECT_EQ(TPoint(navigator.SelX1(), navigator.SelY1()),
              TPoint(view.ScreenToBitmapX(view.Offset().X), view.ScreenToBitmapY(view.Offset().Y)));
    view.SetViewXY(100, 60);
    EXPECT_EQ(TPoint(navigator.SelX1(), navigator.SelY1()), TPoint(50, 30));
    // Moving the navigator's rectangle ten pixels scrolls the view by ten pixels at its zoom.
    navigator.MoveSelection(10, 0);
    navigator.OnSelectionChanging(&navigator);
    EXPECT_EQ(view.ViewX(), 120);

    // When the layer that it showed goes, the navigator shows the current one.
    view.AddLayer();
    view.GetRasterBitmap()->Assign(Coordinates(40, 30));
    view.DeleteLayer(1);
    EXPECT_EQ(navigator.GetRasterBitmap(), view.GetRasterBitmap());
    view.AddLayer();
    view.DeleteLayer(0);
    EXPECT_EQ(navigator.GetRasterBitmap(), view.GetRasterBitmap());
    navigator.Repaint();
}

// Layers.

struct Layers : testing::Test {
    Layers() : shown(120, 90) {
        view.SetBackground(RGB(10, 20, 30));
        view.GetRasterBitmap()->Assign(Pattern(60, 40, [](int x, int y) { return MakeRGB(x * 4, y * 6, 100); }));
        view.Update();
    }

    /// Adds a layer that shows `image` at a position.
    TRasterLayer& Add(const TRasterBitmap& image, int x, int y) {
        view.AddLayer();
        view.GetRasterBitmap()->Assign(image);
        TRasterLayer& layer = view.CurrentLayerObject();
        layer.PosX = x;
        layer.PosY = y;
        view.Update();
        return layer;
    }

    TRasterBitmap Flattened() {
        TRasterBitmap flat;
        view.RenderLayersTo(flat);
        return flat;
    }

    ShownView shown;
    ExposedView& view = *shown.view;
};

TEST_F(Layers, MapEveryPixelBetweenTheWindowAndTheirImagesExactly) {
    // At a layer's own size each pixel maps to itself, and at twice that size every second window pixel does.
    TRasterLayer& layer = Add(Coordinates(200, 116), 0, 0);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        layer.Width = 200 * scale;
        layer.Height = 116 * scale;
        for (int x = 0; x < 200; ++x) {
            EXPECT_EQ(layer.ScreenToLayerX(view.BitmapToScreenX(x * scale)), x);
            EXPECT_EQ(layer.LayerToScreenX(x), view.BitmapToScreenX(x * scale));
        }
        for (int y = 0; y < 116; ++y) {
            EXPECT_EQ(layer.ScreenToLayerY(view.BitmapToScreenY(y * scale)), y);
            EXPECT_EQ(layer.LayerToScreenY(y), view.BitmapToScreenY(y * scale));
        }
    }
}

TEST_F(Layers, DeletingKeepsTheSameLayerCurrent) {
    TRasterLayer& first = Add(Coordinates(8, 8), 0, 0);
    Add(Coordinates(8, 8), 1, 1).IsMask = true;
    TRasterLayer& third = Add(Coordinates(8, 8), 2, 2);
    TRasterLayer& top = Add(Coordinates(8, 8), 3, 3);
    view.SetCurrentLayer(4);
    // Layer 1 goes with the mask above it; layer 4 is still the current one.
    view.DeleteLayer(1);
    ASSERT_EQ(view.LayersCount(), 3);
    EXPECT_EQ(&view.CurrentLayerObject(), &top);
    EXPECT_EQ(view.GetRasterBitmap(), &top.Bitmap());
    view.DeleteLayer(2);
    EXPECT_EQ(&view.CurrentLayerObject(), &third);
    view.DeleteLayer(view.CurrentLayer());
    EXPECT_EQ(view.CurrentLayer(), 0);
    view.DeleteLayer(0);
    EXPECT_EQ(view.LayersCount(), 1);
    (void)first;
}

TEST_F(Layers, SkipsLayersThatCannotBeSelected) {
    Add(Coordinates(8, 8), 0, 0);
    Add(Coordinates(8, 8), 0, 0).Selectable = false;
    view.SetCurrentLayer(0);
    view.SetCurrentLayer(2);
    EXPECT_EQ(view.CurrentLayer(), 1);
}

TEST_F(Layers, FlattenLikeImageMagickComposes) {
    const test::TempFolder folder;
    const auto save = [&](const TRasterBitmap& image, const std::string& name) {
        TImageIO io;
        io.TargetBitmap()->Assign(image);
        io.SaveToFile((folder / name).u16string());
        return (folder / name).string();
    };
    const TRasterBitmap base(*view.GetRasterBitmap());
    const TRasterBitmap see_through = Pattern(30, 20, [](int x, int y) { return MakeRGB(x * 8, 200, y * 12); });
    const TRasterBitmap multiplied = Pattern(25, 25, [](int x, int y) { return MakeRGB(200, x * 10, 150 - y); });
    const TRasterBitmap masked = Pattern(24, 16, [](int x, int) { return MakeRGB(255, 255 - x, 0); });
    TRasterBitmap mask(24, 16, ra8g);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) mask.SetPixelByte(x, y, uint8_t(x * 10 + y));

    Add(see_through, 10, 5).Transparency = 128;
    Add(multiplied, 45, 25).Operation = boMultiply;
    Add(Coordinates(20, 20), 5, 20).Visible = false;
    Add(masked, 30, 2);
    TRasterLayer& mask_layer = Add(mask, 30, 2);
    mask_layer.IsMask = true;
    mask_layer.Visible = false;
    const TRasterBitmap flat = Flattened();
    ASSERT_EQ(flat.Size(), TSize(70, 50));

    TRasterBitmap mask_as_color = Pattern(24, 16, [&](int x, int y) {
        const uint8_t level = mask.GetPixelByte(x, y);
        return MakeRGB(level, level, level);
    });
    const std::string judged = OutputOf({"convert-im6",
                                         "-size",
                                         "70x50",
                                         "xc:rgb(10,20,30)",
                                         save(base, "base.bmp"),
                                         "-geometry",
                                         "+0+0",
                                         "-compose",
                                         "over",
                                         "-composite",
                                         "(",
                                         save(see_through, "half.bmp"),
                                         "-alpha",
                                         "set",
                                         "-channel",
                                         "A",
                                         "-evaluate",
                                         "set",
                                         "50.196%",
                                         "+channel",
                                         ")",
                                         "-geometry",
                                         "+10+5",
                                         "-compose",
                                         "over",
                                         "-composite",
                                         save(multiplied, "multiplied.bmp"),
                                         "-geometry",
                                         "+45+25",
                                         "-compose",
                                         "multiply",
                                         "-composite",
                                         "(",
                                         save(masked, "masked.bmp"),
                                         save(mask_as_color, "mask.bmp"),
                                         "-alpha",
                                         "off",
                                         "-compose",
                                         "copyopacity",
                                         "-composite",
                                         ")",
                                         "-geometry",
                                         "+30+2",
                                         "-compose",
                                         "over",
                                         "-composite",
                                         "-depth",
                                         "8",
                                         "rgb:-"});
    ASSERT_EQ(judged.size(), 70u * 50 * 3);
    int worst = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 70; ++x) {
            const TRGB ours = flat.GetPixelRGB(x, y);
            const auto* theirs = reinterpret_cast<const uint8_t*>(judged.data()) + (y * 70 + x) * 3;
            for (const auto& [a, b] : {std::pair{ours.R, theirs[0]}, {ours.G, theirs[1]}, {ours.B, theirs[2]}})
                worst = std::max(worst, std::abs(int(a) - int(b)));
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(Layers, FlatteningLeavesOutWhatOnlyMarksTheScreen) {
    Add(Coordinates(30, 30), 45, 25);
    const TRasterBitmap plain = Flattened();
    for (const uint8_t mode : {1, 2, 3}) {
        view.LayersOutsideMode = mode;
        const TRasterBitmap marked = Flattened();
        EXPECT_TRUE(marked.GetPixelRGB(70, 50) == plain.GetPixelRGB(70, 50)) << int(mode);
        EXPECT_TRUE(marked.GetPixelRGB(1, 54) == plain.GetPixelRGB(1, 54)) << int(mode);
    }
    // On the screen, the dotted mode greys outside the base layer.
    view.LayersOutsideMode = 2;
    view.SetZoom(50);
    view.Update();
    view.Repaint();
    const TRect base = view.GetLayer(0).DrawDest;
    EXPECT_EQ(BackBufferPixel(view, base.Right + 2, base.Bottom + 2), MakeRGB(128, 128, 128));
}

TEST_F(Layers, FlatteningLeavesTheScreensDimmingOutOfMaskedLayers) {
    Add(Coordinates(30, 30), 45, 25);
    TRasterLayer& mask = Add(Pattern(30, 30, [](int, int) { return MakeRGB(255, 255, 255); }), 45, 25);
    mask.IsMask = true;
    mask.Visible = false;
    view.Update();
    const TRasterBitmap plain = Flattened();
    // The screen dims the masked layer outside the base layer, and keeps that alpha between paints.
    view.LayersOutsideMode = 1;
    view.Update();
    view.Repaint();
    const TRasterBitmap after_paint = Flattened();
    EXPECT_TRUE(after_paint.GetPixelRGB(70, 50) == plain.GetPixelRGB(70, 50));
    EXPECT_TRUE(after_paint.GetPixelRGB(50, 30) == plain.GetPixelRGB(50, 30));
}

TEST_F(Layers, CroppingForRotationKeepsTheVisiblePixelsInPlace) {
    TRasterBitmap image = Pattern(40, 30, [](int x, int y) { return MakeRGB(x, y, 9); });
    TRasterBitmap& alpha = *image.GetAlphaChannel();
    alpha.FillWithValue(0);
    alpha.FillRegion(10, 5, 19, 14, 255);
    alpha.Full = false;
    Add(image, 3, 4);
    const TRasterBitmap before = Flattened();
    view.SetMouseInteract({miRotateLayers});
    const TRasterLayer& layer = view.CurrentLayerObject();
    EXPECT_EQ(layer.Bitmap().Size(), TSize(10, 10));
    EXPECT_EQ(TPoint(layer.PosX, layer.PosY), TPoint(13, 9));
    const TRasterBitmap after = Flattened();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(after.GetPixelRGB(x, y), before.GetPixelRGB(x, y)) << x << "," << y;
}

TEST_F(Layers, MouseInteractionKeepsOnlyKindsThatGoTogether) {
    struct Case {
        TRasterMouseInteract from, to, result;
    };
    for (const Case& c : {Case{{}, {miZoom, miSelectPolygon}, {miSelectPolygon}},
                          Case{{miZoom, miScroll}, {miZoom, miScroll, miSelect}, {miZoom, miSelect}},
                          Case{{}, {miMoveLayers, miResizeLayers, miRotateLayers}, {miMoveLayers, miRotateLayers}},
                          Case{{}, {miMoveLayers, miResizeLayers}, {miMoveLayers, miResizeLayers}}}) {
        view.SetMouseInteract(c.from);
        view.SetMouseInteract(c.to);
        EXPECT_EQ(view.MouseInteract(), c.result);
    }
}

TEST_F(Layers, UndoAndRedoRestoreLayersToThePixel) {
    TRasterLayer& layer = Add(Coordinates(20, 10), 5, 6);
    const TRasterBitmap original(layer.Bitmap());
    TImageProc& proc = view.GetProc();
    proc.SaveUndo(rauFullLayer);
    layer.PosX = 30;
    layer.Transparency = 40;
    layer.Bitmap().FillRegion(0, 0, 4, 4, clRed);
    proc.Undo(/*save_redo=*/true);
    EXPECT_EQ(TPoint(layer.PosX, layer.PosY), TPoint(5, 6));
    EXPECT_EQ(layer.Transparency, 255);
    EXPECT_TRUE(layer.Bitmap().WriteRawImage() == original.WriteRawImage());
    proc.Redo();
    EXPECT_EQ(layer.PosX, 30);
    EXPECT_EQ(layer.Bitmap().GetPixelRGB(2, 2), MakeRGB(255, 0, 0));
}

TEST_F(Layers, SynchronisedLayersGrowToTheLargestTransparently) {
    Add(Coordinates(80, 20), 0, 0);
    view.LayersSync = true;
    view.Update();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(view.GetLayer(i).Bitmap().Size(), TSize(80, 40)) << i;
    EXPECT_EQ(view.GetLayer(1).Bitmap().AlphaChannel()->GetPixelByte(10, 30), 0);
    EXPECT_EQ(view.GetLayer(0).Bitmap().AlphaChannel()->GetPixelByte(70, 10), 0);
    EXPECT_EQ(view.GetLayer(0).Bitmap().AlphaChannel()->GetPixelByte(10, 10), 255);
}

TEST_F(Layers, DrawsARoundLensInscribedInItsLayer) {
    TRasterLayer& lens = Add(Coordinates(200, 100), 0, 0);
    lens.Magnify = true;
    lens.MagnifyShape = 1;
    view.Repaint();
    const TRasterBitmap& alpha = *lens.Bitmap().AlphaChannel();
    EXPECT_EQ(alpha.GetPixelByte(100, 50), 255);
    EXPECT_EQ(alpha.GetPixelByte(100, 0), 255);
    EXPECT_EQ(alpha.GetPixelByte(0, 50), 255);
    EXPECT_EQ(alpha.GetPixelByte(2, 2), 0);
    EXPECT_EQ(alpha.GetPixelByte(199, 99), 0);
    int inside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) inside += alpha.GetPixelByte(x, y) == 255;
    EXPECT_NEAR(inside, 3.14159 * 100 * 50, 100);
}

TEST_F(Layers, TurnsALayerAsApplyingTheTurnWould) {
    TRasterLayer& turned = Add(Pattern(20, 10, [](int x, int y) { return MakeRGB(x * 10, y * 20, 50); }), 20, 10);
    turned.SetRotate(90);
    const TRasterBitmap shown = Flattened();
    view.ApplyLayersRotation(-1);
    EXPECT_EQ(turned.Rotate(), 0);
    EXPECT_EQ(turned.Bitmap().Size(), TSize(10, 20));
    const TRasterBitmap applied = Flattened();
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) differing += !(shown.GetPixelRGB(x, y) == applied.GetPixelRGB(x, y));
    EXPECT_LE(differing, 30);
}

TEST(ImageView, AssignKeepsOneBitImagesAndWidensOthers) {
    ExposedView view;
    TBitmap bilevel(8, 8, pf1bit), sixteen(8, 8, pf4bit);
    view.Assign(bilevel);
    EXPECT_EQ(view.GetRasterBitmap()->PixelFormat(), ra1g);
    view.Assign(sixteen);
    EXPECT_EQ(view.GetRasterBitmap()->PixelFormat(), ra24RGB);
    view.GetRasterBitmap()->Reallocate(1, 1, ra24RGB);
    view.Update();
    EXPECT_TRUE(view.IsEmpty());
    view.GetRasterBitmap()->Reallocate(2, 1, ra24RGB);
    view.Update();
    EXPECT_FALSE(view.IsEmpty());
}

TEST_F(Layers, FindsTheTopmostOpaqueLayerUnderThePointer) {
    TRasterBitmap image = Coordinates(20, 20);
    image.GetAlphaChannel()->FillRegion(0, 0, 9, 19, 0);
    image.AlphaChannel()->Full = false;
    Add(image, 0, 0);
    view.Repaint();
    const TRect box = view.CurrentLayerObject().ClientAreaBox;
    EXPECT_EQ(view.FindLayerAt(box.Left + 15, box.Top + 5, true), 1);
    EXPECT_EQ(view.FindLayerAt(box.Left + 3, box.Top + 5, true), 0);
    view.SelectionOptions.Include(rasoSelectTranspLayers);
    EXPECT_EQ(view.FindLayerAt(box.Left + 3, box.Top + 5, true), 1);
}

// Selections.

struct Selections : testing::Test {
    Selections() : shown(150, 150) {
        view.GetRasterBitmap()->Assign(Pattern(100, 100, [](int x, int y) {
            return x >= 40 && x < 70 && y >= 30 && y < 60 ? MakeRGB(250, 10, 10) : MakeRGB(20, 200, 20);
        }));
        view.SelectionBase = rasbBitmap;
        view.Update();
    }

    /// Whether each pixel of the mask is what ImageMagick draws, but for pixels on the drawn shape's edge.
    void ExpectLikeImageMagick(const std::string& shape) {
        const std::string drawn = OutputOf({"convert-im6", "-size", "100x100", "xc:black", "+antialias", "-fill",
                                            "white", "-draw", shape, "-depth", "8", "gray:-"});
        ASSERT_EQ(drawn.size(), 100u * 100);
        const auto theirs = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 100 && y < 100 && uint8_t(drawn[y * 100 + x]) > 127;
        };
        int inside = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const bool ours = view.SelectionMask().GetPixel(x, y) != 0;
                inside += ours;
                if (ours == theirs(x, y)) continue;
                const bool edge = theirs(x - 1, y) != theirs(x, y) || theirs(x + 1, y) != theirs(x, y) ||
                                  theirs(x, y - 1) != theirs(x, y) || theirs(x, y + 1) != theirs(x, y);
                ASSERT_TRUE(edge) << shape << " at " << x << "," << y;
            }
        }
        EXPECT_GT(inside, 100);
    }

    int SelectedCount() const {
        int count = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) count += view.SelectionMask().GetPixel(x, y) != 0;
        return count;
    }

    ShownView shown;
    ExposedView& view = *shown.view;
};

TEST_F(Selections, MasksMatchImageMagicksShapes) {
    view.SelectRect(10, 10, 50, 30, 0);
    EXPECT_THAT(view.GetSelectionPolygon(),
                ElementsAre(TPoint(10, 10), TPoint(50, 10), TPoint(50, 30), TPoint(10, 30)));
    EXPECT_EQ(SelectedCount(), 40 * 20);
    ExpectLikeImageMagick("rectangle 10,10 49,29");

    view.Deselect();
    for (const TPoint p : {TPoint{20, 10}, {80, 30}, {60, 90}, {15, 70}}) view.AddSelectionPoint(p.X, p.Y);
    view.EndSelect();
    ExpectLikeImageMagick("polygon 20,10 80,30 60,90 15,70");

    view.Deselect();
    view.AddEllipse({50, 50}, 30, 20);
    view.EndSelect();
    ExpectLikeImageMagick("ellipse 50,50 30,20 0,360");
}

TEST_F(Selections, AddsAndReplacesRectangles) {
    view.SelectRect(10, 10, 20, 20, 0);
    view.SelectRect(30, 30, 30, 40, 0);
    EXPECT_EQ(SelectedCount(), 100);
    view.SelectRect(50, 50, 60, 55, 1);
    EXPECT_EQ(view.GetSelectionPolygonCount(), 9);
    EXPECT_EQ(view.GetSelectionPolygon()[4], TPoint(kPolygonSeparator, kPolygonSeparator));
    EXPECT_EQ(SelectedCount(), 150);
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(10, 10, 59, 54));
    view.SelectRect(0, 0, 5, 5, 0);
    EXPECT_EQ(SelectedCount(), 25);
    view.SetSelectionAspectRatio(0.5);
    view.SelectRect(0, 0, 80, 7, 0);
    EXPECT_EQ(SelectedCount(), 80 * 40);
}

TEST_F(Selections, SelectsByColourWithTheMagicWand) {
    for (const uint8_t mode : {0, 1, 2}) {
        SCOPED_TRACE(int(mode));
        view.MagicWandMode = mode;
        view.SelectMagicWand(50, 40, 0);
        EXPECT_EQ(SelectedCount(), 30 * 30);
        EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(40, 30, 69, 59));
        view.SelectMagicWand(5, 5, 1);
        EXPECT_EQ(SelectedCount(), 100 * 100);
        view.Deselect();
    }
}

TEST_F(Selections, WriteTheFillValueAtTheMasksDepth) {
    // The fill value 0 takes pixels out, of the wand's region as of a polygon.
    view.MagicWandMode = 1;
    view.SelectRect(0, 0, 100, 100, 0);
    view.SelectionFillValue = 0;
    view.SelectMagicWand(50, 40, 1);
    EXPECT_EQ(SelectedCount(), 100 * 100 - 30 * 30);
    view.SelectMagicWand(5, 5, 1);
    EXPECT_FALSE(view.Selected());

    view.SetSelectionMaskDepth(8);
    view.SelectionFillValue = 128;
    view.SelectRect(10, 10, 20, 20, 0);
    EXPECT_EQ(view.SelectionMask().BitsPerPixel(), 8);
    EXPECT_EQ(view.SelectionMask().GetPixel(15, 15), 128);
    EXPECT_EQ(SelectedCount(), 100);
    // The depth survives the undo stream and a new image size.
    view.PushSelection();
    view.Deselect();
    EXPECT_TRUE(view.PopSelection(true, 1));
    EXPECT_EQ(view.SelectionMask().GetPixel(15, 15), 128);
    view.GetRasterBitmap()->Reallocate(120, 90, ra24RGB);
    view.Deselect();
    view.Update();
    EXPECT_EQ(view.SelectionMask().BitsPerPixel(), 8);
    EXPECT_THROW(view.SetSelectionMaskDepth(4), EInvalidOperation);
}

TEST_F(Selections, RefuseAStreamWhoseMaskIsCutShort) {
    view.SelectRect(10, 10, 20, 20, 0);
    TMemoryStream stream;
    view.SaveSelectionToStream(stream);
    Bytes bytes = stream.Take();
    // A mask of 47000 x 47000 in eight bits, with the rows of a small one behind.
    bytes.resize(bytes.size() - 1);
    for (const int at : {0, 4}) std::memcpy(bytes.data() + at, "\x98\xB7\x00\x00", 4);
    const size_t depth = 12 + 8 * 4 + 16 + 1 + 8;
    bytes[depth] = 8;
    ViewStream cut(bytes);
    EXPECT_THROW(view.LoadSelectionFromStream(cut, 1), EReadError);
    EXPECT_EQ(SelectedCount(), 100);
}

TEST_F(Selections, KeepTheirShapeWhileSizedByAnyGrip) {
    // Twice as wide as high; the grip's other axis follows, and the pointer gives way at the image's edge.
    struct Case {
        TRect before;
        TRasterGrip grip;
        TPoint to;
        TRect after;
    };
    const Case cases[] = {
        {{10, 10, 50, 30}, raRightSide, {70, 0}, {10, 10, 70, 40}},
        {{10, 10, 50, 30}, raBottomSide, {0, 50}, {10, 10, 90, 50}},
        {{10, 60, 30, 70}, raBottomRight, {100, 100}, {10, 60, 91, 100}},
        {{40, 40, 60, 50}, raTopLeft, {20, 0}, {20, 30, 60, 50}},
    };
    view.SetSelectionAspectRatio(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.grip));
        view.SelectRect(c.before.Left, c.before.Top, c.before.Right, c.before.Bottom, 0);
        view.ResizeSelectionByGrip(c.grip, {view.BitmapToScreenX(c.to.X), view.BitmapToScreenY(c.to.Y)}, true);
        const auto corners = view.GetSelectionPolygon();
        EXPECT_EQ(TRect(corners[0].X, corners[0].Y, corners[2].X, corners[2].Y), c.after);
    }
}

TEST_F(Selections, ZoomToFitWhatIsSelected) {
    int zooms = 0;
    view.OnZoomIn = [&](TComponent*, double&) { ++zooms; };
    view.SelectRect(20, 20, 60, 50, 0);
    view.ZoomToSelection(true, true);
    EXPECT_FALSE(view.Selected());
    EXPECT_EQ(zooms, 1);
    EXPECT_DOUBLE_EQ(view.ZoomX(), 375);
    // The former selection is centred in the room that the scroll bars leave.
    EXPECT_EQ(TPoint(view.ViewX(), view.ViewY()),
              TPoint(75 - (view.GetViewWidth() - 150) / 2, 75 - (view.GetViewHeight() - 112) / 2));
    // Each axis on its own, without asking.
    view.SetZoom(100);
    view.SelectRect(20, 20, 60, 50, 0);
    view.ZoomToSelection(false, false);
    EXPECT_EQ(zooms, 1);
    EXPECT_DOUBLE_EQ(view.ZoomX(), 375);
    EXPECT_DOUBLE_EQ(view.ZoomY(), 500);
}

TEST_F(Selections, MovesUpToTheBorderOrCutsThere) {
    view.MagicWandMode = 1;
    view.SelectMagicWand(50, 40, 0);
    view.MoveSelection(50, 0);
    EXPECT_EQ(SelectedCount(), 30 * 30);
    EXPECT_EQ(view.SelX2(), 99);
    view.SelectionOptions.Include(rasoCutBorders);
    view.MoveSelection(10, 0);
    EXPECT_EQ(SelectedCount(), 20 * 30);
}

TEST_F(Selections, FollowTheImageWhenAnotherLayerBecomesCurrent) {
    view.AddLayer();
    view.GetRasterBitmap()->Reallocate(100, 100, ra24RGB);
    view.GetLayer(0).PosX = 20;
    view.GetLayer(0).PosY = 10;
    view.SetCurrentLayer(0);
    view.SelectRect(5, 5, 15, 15, 0);
    view.SetCurrentLayer(1);
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(25, 15, 34, 24));
    view.GetProc().SaveUndo(rauSelection);
    view.SelectRect(0, 0, 3, 3, 0);
    view.GetProc().Undo();
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(25, 15, 34, 24));
}

TEST(ImageView, SavesOnAWorkerWhatItShowsWhileDrawingOn) {
    // A grey image, which the JPEG writer takes only as 24-bit colour. The window stays small enough for the
    // platform to draw it on one thread.
    ShownView shown(100, 80);
    ExposedView& view = *shown.view;
    TRasterBitmap grey(240, 180, ra8g);
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x) grey.SetPixelByte(x, y, uint8_t((x + y) / 7));
    view.GetRasterBitmap()->Assign(grey);
    TImageIO& io = view.GetIO();
    int finished = 0;
    io.OnFinishWork = [&](TComponent*) { ++finished; };
    io.RunAsync = true;
    const test::TempFolder folder;
    io.SaveToFile((folder / "grey.jpg").u16string());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            view.Update();
            view.repaint();
            return finished > 0;
        },
        20'000));
    io.WaitWorkers();
    io.OnFinishWork = nullptr;
    ASSERT_FALSE(io.AbortFlag());
    EXPECT_EQ(view.GetRasterBitmap()->PixelFormat(), ra24RGB);
    const std::string judged = OutputOf({"convert-im6", (folder / "grey.jpg").string(), "-depth", "8", "gray:-"});
    ASSERT_EQ(judged.size(), size_t(grey.Width() * grey.Height()));
    int64_t difference = 0;
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x)
            difference += std::abs(int(uint8_t(judged[y * grey.Width() + x])) - grey.GetPixelByte(x, y));
    EXPECT_LT(difference, int64_t{grey.Width()} * grey.Height());
}

// The layers file.

Bytes CompressedRaw(const TRasterBitmap& image) {
    TMemoryStream packed;
    {
        TZCompressionStream deflate(packed, zcDefault);
        deflate.WriteBytes(image.WriteRawImage());
    }
    TMemoryStream out;
    out.WriteValue<uint32_t>(packed.Size());
    out.WriteBytes(packed.Data());
    return out.Take();
}

Bytes EncodedBMP(const TRasterBitmap& image) {
    TImageIO io;
    io.TargetBitmap()->Assign(image);
    TMemoryStream out;
    io.SaveToStream(out, ioBMP);
    return out.Take();
}

struct LayersFileTest : Layers {
    std::vector<LayerEntry> Entries(const std::function<Bytes(const TRasterBitmap&)>& encode) {
        LayerEntry base{.image = encode(Coordinates(50, 40))};
        LayerEntry second{.transparency = 100,
                          .pos_x = -4,
                          .pos_y = 7,
                          .operation = boAdd,
                          .width = 30,
                          .filter = rfTriangle,
                          .use_filter = true,
                          .name = "Fl\xF6te",
                          .user_data = {1, 2, 3},
                          .selectable = false,
                          .draw_outer = true,
                          .image = encode(Coordinates(15, 10, 5))};
        LayerEntry third{
            .visible = false, .pos_x = 12, .pos_y = 3, .is_mask = true, .image = encode(Coordinates(8, 8, 0))};
        return {base, second, third};
    }
};

TEST_F(LayersFileTest, ReadsEachVersionsFields) {
    for (const int version : {1, 3, 6}) {
        SCOPED_TRACE(version);
        const Bytes file = LayersFile(version, -1, Entries(CompressedRaw));
        ViewStream stream(file);
        ASSERT_TRUE(view.LoadLayersFromStream(stream));
        ASSERT_EQ(view.LayersCount(), 3);
        EXPECT_TRUE(view.GetLayer(0).Bitmap().WriteRawImage() == Coordinates(50, 40).WriteRawImage());
        EXPECT_EQ(view.ImageWidth(), 50);
        const TRasterLayer& second = view.GetLayer(1);
        EXPECT_EQ(second.Transparency, 100);
        EXPECT_EQ(TPoint(second.PosX, second.PosY), TPoint(-4, 7));
        EXPECT_EQ(second.Operation, boAdd);
        EXPECT_EQ(second.Width, 30);
        EXPECT_EQ(second.Bitmap().GetPixelRGB(14, 9), MakeRGB(14, 9, 5));
        EXPECT_EQ(second.Name, std::string(version >= 3 ? "Fl\u00F6te" : ""));
        EXPECT_EQ(second.UserData, (version >= 3 ? Bytes{1, 2, 3} : Bytes{}));
        EXPECT_EQ(second.UseResampleFilter, version >= 3);
        EXPECT_EQ(second.Selectable, version < 4);
        EXPECT_EQ(second.DrawOuter, version >= 6);
        EXPECT_EQ(view.GetLayer(2).IsMask, version >= 3);
        EXPECT_FALSE(view.GetLayer(2).Visible);
    }
}

TEST_F(LayersFileTest, KeepsOfTheSelectionWhatTheNewBaseCovers) {
    // The new base is 50 pixels wide, ten fewer than the old one; a selection wholly beyond it is gone.
    struct Case {
        TRect selected;
        std::optional<TRect> kept;
    };
    const Case cases[] = {{{45, 5, 55, 15}, TRect{45, 5, 49, 14}}, {{52, 5, 58, 15}, std::nullopt}};
    view.SelectionBase = rasbBitmap;
    for (const Case& c : cases) {
        view.GetRasterBitmap()->Assign(Coordinates(60, 40));
        view.Update();
        view.SelectRect(c.selected.Left, c.selected.Top, c.selected.Right, c.selected.Bottom, 0);
        const Bytes file = LayersFile(6, -1, {Entries(CompressedRaw)[0]});
        ViewStream stream(file);
        ASSERT_TRUE(view.LoadLayersFromStream(stream));
        EXPECT_EQ(view.Selected(), c.kept.has_value());
        if (c.kept) {
            EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), *c.kept);
        } else {
            EXPECT_EQ(view.GetSelectionPolygonCount(), 0);
        }
    }
}

TEST_F(LayersFileTest, ReadsImagesOfAnotherFormatThroughTheComponent) {
    TImageIO& io = view.GetIO();
    const test::TempFolder folder;
    const Path file = folder.Write("stack.lyr", AsText(LayersFile(6, ioBMP, Entries(EncodedBMP))));
    io.LoadFromFile(file.u16string());
    ASSERT_FALSE(io.AbortFlag());
    ASSERT_EQ(view.LayersCount(), 3);
    EXPECT_EQ(view.GetLayer(1).Bitmap().GetPixelRGB(3, 4), (MakeRGB(3, 4, 5)));
    EXPECT_EQ(TSize(io.FormatParams().Width, io.FormatParams().Height), TSize(50, 40));
    // Found by its content, too.
    Add(Coordinates(4, 4), 0, 0);
    const Bytes raw = LayersFile(6, -1, Entries(CompressedRaw));
    ViewStream stream(raw);
    io.LoadFromStream(stream);
    EXPECT_FALSE(io.AbortFlag());
    EXPECT_EQ(view.LayersCount(), 3);
}

TEST_F(LayersFileTest, LeavesTheViewAsItWasWhenTheFileIsDamaged) {
    Add(Coordinates(9, 9), 3, 3);
    const Bytes good = LayersFile(6, -1, Entries(CompressedRaw));
    const auto unchanged = [&] {
        ASSERT_EQ(view.LayersCount(), 2);
        EXPECT_EQ(view.GetLayer(1).Bitmap().Size(), TSize(9, 9));
        EXPECT_EQ(view.GetLayer(0).Bitmap().Size(), TSize(60, 40));
    };
    std::vector<Bytes> damaged;
    for (const size_t length : {size_t{30}, size_t{60}, good.size() / 2, good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + length);
    Bytes bad_zlib = good;
    bad_zlib[bad_zlib.size() - 20] ^= 0xFF;
    damaged.push_back(bad_zlib);
    Bytes far_image = good;
    std::fill_n(far_image.begin() + 25 + 43, 4, 0x7F);
    damaged.push_back(far_image);
    Bytes huge_count = good;
    std::fill_n(huge_count.begin() + 21, 4, 0x7F);
    damaged.push_back(huge_count);
    for (const Bytes& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ViewStream stream(bytes);
        EXPECT_THROW(view.LoadLayersFromStream(stream), EStreamError);
        unchanged();
        ViewStream again(bytes);
        view.GetIO().LoadFromStreamFormat(again, ioLayers);
        EXPECT_TRUE(view.GetIO().AbortFlag());
        unchanged();
    }
    // Another signature is no layers file, and leaves the stream where it was.
    Bytes other = good;
    other[0] = 'X';
    ViewStream stream(other);
    EXPECT_FALSE(view.LoadLayersFromStream(stream));
    EXPECT_EQ(stream.Position(), 0);
    unchanged();
}

}  // namespace
}  // namespace reelpost::image
