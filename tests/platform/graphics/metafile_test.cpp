#include "platform/graphics/metafile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QImage>
#include <array>

#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/graphics/raster_operation.h"
#include "platform/graphics/wmf_conversion.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/metafile_records.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

TBitmap WhiteBitmap(int width, int height) {
    TBitmap bitmap(width, height, pf24bit);
    bitmap.Canvas().FillRect(bitmap.Bounds());
    return bitmap;
}

TColor PixelAt(TBitmap& bitmap, int x, int y) { return bitmap.Canvas().Pixel(x, y); }

/// A metafile of a 100 x 100 pixel frame holding the given records between its header and end.
TMetafile MetafileOf(const std::function<void(EmfWriter&)>& records, uint16_t handles = 4) {
    EmfWriter writer;
    records(writer);
    return TMetafile(writer.Finish({0, 0, 2645, 2645}, handles));
}

TBitmap Play(const TMetafile& metafile) {
    TBitmap bitmap = WhiteBitmap(100, 100);
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    return bitmap;
}

/// Plays records one by one until after the `count`th one past the header.
TMetafilePlayer& Advance(TMetafilePlayer& player, size_t count) {
    for (size_t i = 0; i <= count; ++i) player.PlayNext();
    return player;
}

TEST(MetafilePlayer, FollowsTheDrawingStateAfterEachRecord) {
    TMetafileCanvas canvas({200, 100});
    canvas.SetMapMode(MM_ANISOTROPIC);               // 1
    canvas.SetWindowOrg({100, 100});                 // 2
    canvas.SetWindowExt({1000, 500});                // 3
    canvas.SetViewportExt({200, 100});               // 4
    canvas.SaveDC();                                 // 5
    canvas.SetWorldTransform({2, 0, 0, 2, 10, 0});   // 6
    canvas.MoveTo(150, 120);                         // 7
    canvas.SetTextAlign(TA_BASELINE | TA_CENTER);    // 8
    canvas.SetBkMode(TRANSPARENT);                   // 9
    canvas.SetTextColor(clRed);                      // 10
    canvas.BeginPath();                              // 11
    canvas.LineTo(300, 120);                         // creates and selects a pen first: 12, 13, then 14
    canvas.CloseFigure();                            // 15
    canvas.EndPath();                                // 16
    canvas.IntersectClipRect({100, 100, 600, 350});  // 17
    canvas.RestoreDC();                              // 18
    const TMetafile metafile = canvas.Finish();

    TBitmap bitmap = WhiteBitmap(200, 100);
    TMetafilePlayer player(metafile, bitmap.Canvas(), bitmap.Bounds());
    Advance(player, 4);
    EXPECT_EQ(player.State().MapMode, MM_ANISOTROPIC);
    EXPECT_EQ(player.State().WindowOrg, (TPoint{100, 100}));
    EXPECT_EQ(player.State().WindowExt, (TSize{1000, 500}));
    const DevicePoint corner = player.ToDevice(600, 350);
    EXPECT_NEAR(corner.X, 100, 1e-6);
    EXPECT_NEAR(corner.Y, 50, 1e-6);

    Advance(player, 0);
    ASSERT_EQ(player.SavedStates().size(), 1u);
    Advance(player, 0);
    EXPECT_EQ(player.State().WorldTransform, (XForm{2, 0, 0, 2, 10, 0}));
    EXPECT_NEAR(player.ToDevice(100, 100).X, (2 * 100 + 10 - 100) * 0.2, 1e-6);

    Advance(player, 3);
    EXPECT_EQ(player.State().CurrentPosition, (TPoint{150, 120}));
    EXPECT_EQ(player.State().TextAlign, TA_BASELINE | TA_CENTER);
    EXPECT_EQ(player.State().BkMode, TRANSPARENT);
    EXPECT_EQ(player.State().TextColor, clRed);

    Advance(player, 5);
    EXPECT_TRUE(player.State().PathOpen);
    const std::vector<PathPoint> expected{{150, 120, PT_MOVETO}, {300, 120, PT_LINETO | PT_CLOSEFIGURE}};
    EXPECT_EQ(player.State().Path, expected);
    EXPECT_EQ(player.State().SelectedPen, 1u);
    EXPECT_EQ(player.State().Pen.Color, clBlack);

    Advance(player, 1);
    EXPECT_FALSE(player.State().PathOpen);
    ASSERT_TRUE(player.State().Clip.has_value());
    // (100, 100)-(600, 350) through the transform: (22, 20)-(222, 120), within the surface.
    EXPECT_EQ(player.State().Clip->Bounds(), (TRect{22, 20, 200, 100}));

    Advance(player, 0);
    EXPECT_TRUE(player.SavedStates().empty());
    EXPECT_EQ(player.State().WorldTransform, XForm{});
    EXPECT_FALSE(player.State().Clip.has_value());
    EXPECT_FALSE(player.PlayNext() && player.PlayNext());
}

TEST(MetafileCanvas, RecordsTheCanvasCallsThatPlayBackAsDrawn) {
    TMetafileCanvas canvas({100, 100});
    canvas.Brush.Color = clBlue;
    canvas.FrameRect({10, 10, 40, 40});
    canvas.InvertRect({50, 10, 60, 20});
    canvas.Brush.Color = clRed;
    canvas.Font.Height = -10;
    canvas.TextRect({10, 50, 40, 60}, 10, 50, u"");
    TBitmap source(2, 1, pf24bit);
    source.Canvas().SetPixel(0, 0, clLime);
    source.Canvas().SetPixel(1, 0, clWhite);
    canvas.CopyMode = cmSrcInvert;
    canvas.CopyRect({60, 60, 80, 70}, source, {0, 0, 2, 1});
    // Another metafile, recorded as the picture it draws.
    canvas.Draw(80, 80, [] {
        TMetafileCanvas inner({10, 10});
        inner.Brush.Color = clYellow;
        inner.Pen.Style = psClear;
        inner.Rectangle({0, 0, 10, 10});
        return inner.Finish();
    }());
    EXPECT_GT(canvas.TextWidth(u"Reel"), 10);
    EXPECT_GT(canvas.TextMetrics().Ascent, 5);

    TBitmap bitmap = Play(canvas.Finish());
    EXPECT_EQ(PixelAt(bitmap, 10, 25), clBlue);
    EXPECT_EQ(PixelAt(bitmap, 39, 25), clBlue);
    EXPECT_EQ(PixelAt(bitmap, 25, 25), clWhite);
    EXPECT_EQ(PixelAt(bitmap, 55, 15), clBlack);
    EXPECT_EQ(PixelAt(bitmap, 20, 55), clRed);
    EXPECT_EQ(PixelAt(bitmap, 65, 65), RGB(255, 0, 255));  // lime turns white into its complement
    EXPECT_EQ(PixelAt(bitmap, 75, 65), clBlack);           // white turns white black
    EXPECT_EQ(PixelAt(bitmap, 85, 85), clYellow);
}

TEST(MetafilePlayer, FixedMappingModesCountInTheirUnitsWithYUp) {
    struct Case {
        int mode;
        double units_per_inch;
    };
    for (const Case c : {Case{MM_LOMETRIC, 254}, Case{MM_HIMETRIC, 2540}, Case{MM_LOENGLISH, 100},
                         Case{MM_HIENGLISH, 1000}, Case{MM_TWIPS, 1440}}) {
        const TMetafile metafile = MetafileOf([&](EmfWriter& w) { w.Add(EMR_SETMAPMODE, {c.mode}); });
        TMetafilePlayer player(metafile, nullptr, {0, 0, 100, 100});
        player.PlayAll();
        const DevicePoint inch = player.ToDevice(c.units_per_inch, c.units_per_inch);
        EXPECT_NEAR(inch.X, 96, 1.0) << c.mode;
        EXPECT_NEAR(inch.Y, -96, 1.0) << c.mode;
    }
}

TEST(MetafilePlayer, KeepsIsotropicExtentsToOneScaleOnBothAxes) {
    // Each extent that is set narrows the viewport on the axis that would be the larger in scale.
    const TMetafile metafile = MetafileOf([](EmfWriter& w) {
        w.Add(EMR_SETMAPMODE, {MM_ISOTROPIC});
        w.Add(EMR_SETWINDOWEXTEX, {1000, 500});
        w.Add(EMR_SETVIEWPORTEXTEX, {100, -100});
        w.Add(EMR_SCALEWINDOWEXTEX, {1, 1, 1, 5});
    });
    TMetafilePlayer player(metafile, nullptr, {0, 0, 100, 100});
    Advance(player, 3);
    EXPECT_EQ(player.State().ViewportExt.Width, 100);
    EXPECT_NEAR(player.State().ViewportExt.Height, -50, 1);
    const DevicePoint corner = player.ToDevice(1000, 500);
    EXPECT_NEAR(corner.X, -2 * corner.Y, 2);
    Advance(player, 0);
    // A window of 1000 x 100 now: the height gives way again.
    EXPECT_EQ(player.State().ViewportExt.Width, 100);
    EXPECT_NEAR(player.State().ViewportExt.Height, -10, 1);
}

TEST(MetafilePlayer, TakesPaletteIndexesFromTheSelectedPalette) {
    const TMetafile metafile = MetafileOf([](EmfWriter& w) {
        w.Add(EMR_SETTEXTCOLOR, {0x0100000D});  // the default palette's red
        ByteWriter& out = w.Begin(EMR_CREATEPALETTE);
        out.Write<uint32_t>(1);
        out.Write<uint16_t>(0x300);
        out.Write<uint16_t>(2);
        out.Write<uint32_t>(0x00FF00);
        out.Write<uint32_t>(0x808000);
        w.End();
        w.Add(EMR_SELECTPALETTE, {1});
        w.Add(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, 0x01000001, 0});
        w.Add(EMR_SELECTOBJECT, {2});
        w.Add(EMR_SETBKCOLOR, {0x01000007});  // beyond the palette: its first entry
    });
    TMetafilePlayer player(metafile, nullptr, {0, 0, 100, 100});
    Advance(player, 1);
    EXPECT_EQ(player.State().TextColor, clRed);
    player.PlayAll();
    EXPECT_EQ(player.State().Brush.Color, TColor(0x808000));
    EXPECT_EQ(player.State().BkColor, TColor(0x00FF00));
}

TEST(MetafilePlayer, DefaultsToAWhiteBrushAndABlackPen) {
    const TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        w.Add(EMR_SETBKCOLOR, {0x0000FF});
        w.Add(EMR_SELECTOBJECT, {int32_t(BLACK_BRUSH)});
        w.Add(EMR_RECTANGLE, {0, 0, 50, 50});
        w.Add(EMR_SELECTOBJECT, {-1});  // nothing of that number: the selection stays
        w.Add(EMR_SELECTOBJECT, {int32_t(WHITE_BRUSH)});
        w.Add(EMR_RECTANGLE, {10, 10, 40, 40});
        // A wide pen whose brush is none draws nothing.
        w.Add(EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, int32_t(PS_GEOMETRIC), 5, BS_NULL, 0x0000FF, 0, 0});
        w.Add(EMR_SELECTOBJECT, {1});
        w.Add(EMR_RECTANGLE, {60, 60, 90, 90});
    }));
    TBitmap copy = bitmap;
    EXPECT_EQ(PixelAt(copy, 25, 25), clWhite);
    EXPECT_EQ(PixelAt(copy, 10, 25), clBlack);
    EXPECT_EQ(PixelAt(copy, 5, 5), clBlack);
    EXPECT_EQ(PixelAt(copy, 60, 75), clWhite);
}

void AddPoints(EmfWriter& w, uint32_t type, std::initializer_list<TPoint> points) {
    ByteWriter& out = w.Begin(type);
    w.WriteRect({});
    out.Write<uint32_t>(uint32_t(points.size()));
    for (const TPoint p : points) {
        out.Write<int32_t>(p.X);
        out.Write<int32_t>(p.Y);
    }
    w.End();
}

TEST(MetafilePlayer, LinesThatContinueFromTheCurrentPositionDrawTheirFirstStretch) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        w.Add(EMR_MOVETOEX, {10, 10});
        AddPoints(w, EMR_POLYLINETO, {{60, 10}, {60, 60}});
        w.Add(EMR_MOVETOEX, {10, 80});
        w.Add(EMR_ARCTO, {40, 70, 60, 90, 60, 80, 40, 80});
    }));
    EXPECT_EQ(PixelAt(bitmap, 30, 10), clBlack);
    EXPECT_EQ(PixelAt(bitmap, 60, 30), clBlack);
    // The stretch from (10, 80) to the arc's start at (60, 80).
    EXPECT_EQ(PixelAt(bitmap, 25, 80), clBlack);
}

TEST(MetafilePlayer, BeziersStrokeWholeSegmentsWithoutFilling) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        w.Add(EMR_SELECTOBJECT, {int32_t(BLACK_BRUSH)});
        // Six points: one segment, and two points left over that must not make a second one.
        AddPoints(w, EMR_POLYBEZIER, {{10, 10}, {10, 90}, {90, 90}, {90, 10}, {10, 50}, {50, 50}});
    }));
    EXPECT_EQ(PixelAt(bitmap, 50, 50), clWhite);  // not filled, and no segment to (50, 50)
    EXPECT_EQ(PixelAt(bitmap, 30, 50), clWhite);
    EXPECT_EQ(PixelAt(bitmap, 50, 70), clBlack);  // the curve's lowest point lies at y = 70
}

TEST(MetafilePlayer, SweepsAngleArcsClockwiseWhenNegative) {
    auto arc = [](float sweep) {
        return Play(MetafileOf([&](EmfWriter& w) {
            w.Add(EMR_MOVETOEX, {90, 50});
            ByteWriter& out = w.Begin(EMR_ANGLEARC);
            out.Write<int32_t>(50);
            out.Write<int32_t>(50);
            out.Write<uint32_t>(40);
            out.Write<float>(0);
            out.Write<float>(sweep);
            w.End();
        }));
    };
    TBitmap up = arc(90), down = arc(-90);
    EXPECT_EQ(PixelAt(up, 50, 10), clBlack);
    EXPECT_EQ(PixelAt(up, 50, 90), clWhite);
    EXPECT_EQ(PixelAt(down, 50, 90), clBlack);
    EXPECT_EQ(PixelAt(down, 50, 10), clWhite);
}

TEST(MetafilePlayer, ReadsSmallTextByItsFlags) {
    struct Case {
        uint32_t options;
        bool has_rect;
        bool small;
    };
    for (const Case c : {Case{0, true, false}, Case{ETO_NO_RECT, false, false}, Case{ETO_SMALL_CHARS, true, true},
                         Case{ETO_NO_RECT | ETO_SMALL_CHARS, false, true}}) {
        TBitmap bitmap = Play(MetafileOf([&](EmfWriter& w) {
            ByteWriter& font = w.Begin(EMR_EXTCREATEFONTINDIRECTW);
            font.Write<uint32_t>(1);
            for (const int v : {-40, 0, 0, 0, 700}) font.Write<int32_t>(v);
            font.WriteZeros(8);
            const std::u16string face = u"DejaVu Sans";
            for (size_t i = 0; i < 32; ++i) font.Write<uint16_t>(i < face.size() ? face[i] : 0);
            w.End();
            w.Add(EMR_SELECTOBJECT, {1});
            w.Add(EMR_SETBKMODE, {TRANSPARENT});
            ByteWriter& out = w.Begin(EMR_SMALLTEXTOUT);
            out.Write<int32_t>(5);
            out.Write<int32_t>(20);
            out.Write<uint32_t>(3);
            out.Write<uint32_t>(c.options);
            out.Write<uint32_t>(1);
            out.Write<float>(1);
            out.Write<float>(1);
            if (c.has_rect) w.WriteRect({0, 0, 100, 100});
            for (const char ch : std::string("HHH")) c.small ? out.Write<uint8_t>(ch) : out.Write<uint16_t>(ch);
            w.End();
        }));
        int dark = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) dark += PixelAt(bitmap, x, y) == clBlack;
        // Three bold letters "H", forty pixels high.
        EXPECT_GT(dark, 500) << c.options;
        EXPECT_EQ(PixelAt(bitmap, 50, 90), clWhite) << c.options;
    }
}

TEST(MetafilePlayer, DrawsTheLinesOfUnderlinedAndStruckOutFonts) {
    for (const int decoration : {0x0100, 0x010000}) {
        TBitmap bitmap = Play(MetafileOf([&](EmfWriter& w) {
            w.Add(EMR_EXTCREATEFONTINDIRECTW,
                  {1, -30, 0, 0, 0, 400, decoration, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            w.Add(EMR_SELECTOBJECT, {1});
            w.Add(EMR_SETBKMODE, {TRANSPARENT});
            w.Add(EMR_SETTEXTALIGN, {int32_t(TA_BASELINE)});
            ByteWriter& out = w.Begin(EMR_EXTTEXTOUTW);
            for (const int32_t v : {0, 0, 0, 0, 1, 0, 0, 10, 60, 4, 76, 0, 0, 0, 0, 0, 0}) out.Write<int32_t>(v);
            for (const char ch : std::string("IIII")) out.Write<uint16_t>(ch);
            w.End();
        }));
        // Rows below the baseline, or halfway up the letters, where only the line reaches between them.
        int dark = 0;
        for (int y = decoration == 0x0100 ? 61 : 45; y < (decoration == 0x0100 ? 68 : 56); ++y)
            for (int x = 10; x < 70; ++x) dark += PixelAt(bitmap, x, y) != clWhite;
        EXPECT_GT(dark, 40) << decoration;
    }
}

TEST(MetafilePlayer, StretchesFontsOfAWidthOfTheirOwn) {
    // How far the ink of "MMM" reaches across, with characters of the given average width.
    const auto extent = [](int width) {
        TBitmap bitmap = Play(MetafileOf([&](EmfWriter& w) {
            w.Add(EMR_EXTCREATEFONTINDIRECTW,
                  {1, -20, width, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            w.Add(EMR_SELECTOBJECT, {1});
            w.Add(EMR_SETBKMODE, {TRANSPARENT});
            ByteWriter& out = w.Begin(EMR_EXTTEXTOUTW);
            for (const int32_t v : {0, 0, 0, 0, 1, 0, 0, 5, 40, 3, 76, 0, 0, 0, 0, 0, 0}) out.Write<int32_t>(v);
            for (const char ch : std::string("MMM")) out.Write<uint16_t>(ch);
            w.End();
        }));
        int left = 100, right = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (PixelAt(bitmap, x, y) != clWhite) left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    const int narrow = extent(5), wide = extent(10);
    ASSERT_GT(narrow, 5);
    EXPECT_NEAR(double(wide) / narrow, 2.0, 0.25);
}

TEST(MetafilePlayer, TextOfNoCharactersOnlyFillsItsRectangle) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        // Underlined, which gives a run of no glyphs a line of its own to draw.
        w.Add(EMR_EXTCREATEFONTINDIRECTW,
              {1, -20, 0, 0, 0, 400, 0x0101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        w.Add(EMR_SELECTOBJECT, {1});
        w.Add(EMR_SETBKCOLOR, {0x0000FF});
        w.Add(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 0, 0, int32_t(ETO_OPAQUE), 10, 10, 30, 30, 0});
    }));
    EXPECT_EQ(PixelAt(bitmap, 20, 20), clRed);
    EXPECT_EQ(PixelAt(bitmap, 35, 35), clWhite);
}

TEST(MetafilePlayer, ClipsToRegionsAndPathsAndRestoresTheClip) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        w.Add(EMR_SELECTOBJECT, {int32_t(BLACK_BRUSH)});
        w.Add(EMR_SAVEDC, {});
        w.Add(EMR_BEGINPATH, {});
        w.Add(EMR_ELLIPSE, {0, 0, 50, 50});
        w.Add(EMR_ENDPATH, {});
        w.Add(EMR_SELECTCLIPPATH, {RGN_COPY});
        w.Add(EMR_RECTANGLE, {0, 0, 100, 100});
        w.Add(EMR_RESTOREDC, {-1});
        ByteWriter& out = w.Begin(EMR_EXTSELECTCLIPRGN);
        out.Write<uint32_t>(48);
        out.Write<uint32_t>(RGN_COPY);
        for (const uint32_t v : {32u, 1u, 1u, 16u}) out.Write<uint32_t>(v);
        w.WriteRect({60, 60, 80, 80});
        w.WriteRect({60, 60, 80, 80});
        w.End();
        w.Add(EMR_EXCLUDECLIPRECT, {70, 70, 75, 75});
        w.Add(EMR_RECTANGLE, {0, 0, 100, 100});
    }));
    EXPECT_EQ(PixelAt(bitmap, 25, 25), clBlack);
    EXPECT_EQ(PixelAt(bitmap, 3, 3), clWhite);  // outside the circle
    EXPECT_EQ(PixelAt(bitmap, 65, 65), clBlack);
    EXPECT_EQ(PixelAt(bitmap, 72, 72), clWhite);  // excluded
    EXPECT_EQ(PixelAt(bitmap, 90, 90), clWhite);
}

TEST(MetafilePlayer, MovingTheClipMovesOnlyAClipWithinTheMetaRegion) {
    // The meta region is the left 60 columns. Without a clip of its own, nothing moves; a clip of its own, from
    // column 20 on, moves 20 to the left and brings back what the meta region cut from it.
    for (const bool own : {false, true}) {
        TBitmap bitmap = Play(MetafileOf([&](EmfWriter& w) {
            w.Add(EMR_SELECTOBJECT, {int32_t(BLACK_BRUSH)});
            w.Add(EMR_INTERSECTCLIPRECT, {0, 0, 60, 100});
            w.Add(EMR_SETMETARGN, {});
            if (own) w.Add(EMR_INTERSECTCLIPRECT, {20, 0, 100, 100});
            w.Add(EMR_OFFSETCLIPRGN, {-20, 0});
            w.Add(EMR_RECTANGLE, {0, 0, 100, 100});
        }));
        EXPECT_EQ(PixelAt(bitmap, 5, 50), clBlack) << own;
        EXPECT_EQ(PixelAt(bitmap, 55, 50), clBlack) << own;
        EXPECT_EQ(PixelAt(bitmap, 65, 50), clWhite) << own;
    }
}

TEST(MetafilePlayer, FillsRegionsWithTheRecordsBrush) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        w.Add(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, 0x0000FF, 0});
        w.Add(EMR_SETBKCOLOR, {0x00FF00});
        ByteWriter& out = w.Begin(EMR_FILLRGN);
        w.WriteRect({});
        out.Write<uint32_t>(48);
        out.Write<uint32_t>(2);
        for (const uint32_t v : {32u, 1u, 1u, 16u}) out.Write<uint32_t>(v);
        w.WriteRect({10, 10, 30, 30});
        w.WriteRect({10, 10, 30, 30});
        w.End();
    }));
    EXPECT_EQ(PixelAt(bitmap, 20, 20), clRed);
    EXPECT_EQ(PixelAt(bitmap, 40, 40), clWhite);
}

using test::RegionRecord;
using test::ShadedTriangle;

TEST(MetafilePlayer, SolidFillsUnderEveryRasterOperationDrawOnEachPixelFormatAlike) {
    // Rectangles and regions of one colour are combined with 24-bit pixels directly, other pixels are painted; the
    // two agree under every operation, at fractional corners, clipped, whatever their corners' order, turned by a
    // world transform, and on a canvas of a clip and an origin of its own.
    enum Mapping { kAsTheyStand, kScaled, kQuarterTurn, kSlantingTurn, kOnAClippedCanvas };
    for (const Mapping mapping : {kAsTheyStand, kScaled, kQuarterTurn, kSlantingTurn, kOnAClippedCanvas}) {
        const bool mapped = mapping == kScaled;
        const TMetafile metafile = MetafileOf([&](EmfWriter& w) {
            ShadedTriangle(w, {-20, -20}, {140, 0}, {0, 140});
            ShadedTriangle(w, {120, 120}, {100, -30}, {-30, 100});
            if (mapped) {
                w.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
                w.Add(EMR_SETWINDOWEXTEX, {300, 300});
                w.Add(EMR_SETVIEWPORTEXTEX, {97, 103});
                w.Add(EMR_SETWINDOWORGEX, {-7, -5});
            }
            if (mapping == kQuarterTurn || mapping == kSlantingTurn) {
                // About the middle, by a quarter turn to 100 - y, x or by 30 degrees.
                const bool quarter = mapping == kQuarterTurn;
                const float c = quarter ? 0 : 0.8660254f, s = quarter ? 1 : 0.5f;
                const float dx = 50 - 50 * c + 50 * s, dy = 50 - 50 * s - 50 * c;
                w.Add(EMR_SETWORLDTRANSFORM,
                      {std::bit_cast<int32_t>(c), std::bit_cast<int32_t>(s), std::bit_cast<int32_t>(-s),
                       std::bit_cast<int32_t>(c), std::bit_cast<int32_t>(dx + 0.3f), std::bit_cast<int32_t>(dy)});
            }
            const int unit = mapped ? 3 : 1;
            for (int rop = 1; rop <= 16; ++rop) {
                w.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(0x1F3F7F * rop & 0xFFFFFF), 0});
                w.Add(EMR_SELECTOBJECT, {1});
                w.Add(EMR_SETROP2, {rop});
                if (rop % 4 == 0) w.Add(EMR_SELECTOBJECT, {int32_t(0x80000000 | NULL_PEN)});
                if (rop % 3 == 0) w.Add(EMR_INTERSECTCLIPRECT, {0, 0, 80 * unit, 90 * unit});
                if (rop % 5 == 0) w.Add(EMR_EXCLUDECLIPRECT, {10 * unit, 30 * unit, 40 * unit, 45 * unit});
                const int at = 5 * rop * unit;
                w.Add(EMR_RECTANGLE, {at, 2 * unit, at + 13 * unit, 60 * unit});
                w.Add(EMR_RECTANGLE, {90 * unit - at, at + 9 * unit, 70 * unit - at, at});
                const TRect rects[] = {{at, 60 * unit, at + 9 * unit, 75 * unit},
                                       {at + 4 * unit, 70 * unit, at + 30 * unit, 99 * unit},
                                       {at, 95 * unit, at + 300 * unit, 140 * unit}};
                const uint32_t types[] = {EMR_FILLRGN, EMR_FRAMERGN, EMR_INVERTRGN, EMR_PAINTRGN};
                RegionRecord(w, types[rop % 4], rects, rop % 2 ? 1 : 0x80000000 | GRAY_BRUSH);
                // A transfer of the brush alone, under an operation of the pattern and the destination.
                const uint32_t transfers[] = {0x005A0049, 0x00550009, 0x00F00021, 0x00A000C9, 0x000A0329, 0x00AF0229};
                ByteWriter& out = w.Begin(EMR_BITBLT);
                w.WriteRect({});
                for (const int v : {at, 20 * unit, 11 * unit, 50 * unit - at}) out.Write<int32_t>(v);
                out.Write<uint32_t>(transfers[rop % std::size(transfers)]);
                out.WriteZeros(8 + 24 + 8 + 16);
                w.End();
                w.Add(EMR_DELETEOBJECT, {1});
                if (rop % 3 == 0 || rop % 5 == 0) w.Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
            }
        });
        TBitmap direct = WhiteBitmap(100, 100);
        TBitmap painted(100, 100, pf32bit);
        painted.Canvas().FillRect(painted.Bounds());
        for (TBitmap* bitmap : {&direct, &painted}) {
            TCanvas& canvas = bitmap->Canvas();
            if (mapping == kOnAClippedCanvas) {
                canvas.WindowOrigin = {-6, 4};
                canvas.IntersectClipRect({0, 0, 70, 80});
                canvas.ExcludeClipRect({20, 20, 35, 50});
            }
            metafile.Draw(canvas, {0, 0, 100, 100});
            canvas.WindowOrigin = {};
            canvas.ClipRegion.reset();
        }
        int apart = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) apart += PixelAt(direct, x, y) != PixelAt(painted, x, y);
        EXPECT_EQ(apart, 0) << "mapping " << mapping;
    }
}

TEST(MetafilePlayer, ARegionFillsEveryRowOfItsRectangles) {
    // Found by comparing: taken as one figure and painted through a clip of it, the rectangles of a region at
    // fractional corners, some reaching beyond the surface, left a row of one of them empty: 210, 145, 248, 176.
    TMetafile metafile;
    metafile.LoadFromFile(test::SourceFolder() / "fuzz/seeds/metafile/region_reaching_beyond_the_surface.emf");
    TBitmap bitmap = WhiteBitmap(metafile.Width(), metafile.Height());
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    std::vector<int> empty;
    for (int y = 146; y < 175; ++y)
        if (PixelAt(bitmap, 215, y) != clBlack) empty.push_back(y);
    EXPECT_EQ(empty, std::vector<int>{});
}

TEST(MetafilePlayer, RasterOperationsRegionsAndShadedTrianglesCostThePixelsTheyTouch) {
    // Within what a drawing of the stage may take: 64 MB + 20 bytes and 1 s + 150 ns a pixel.
    constexpr int kSide = 2000;
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> records;
    };
    const Case cases[] = {
        {"inverting the stage", [](EmfWriter& w) { test::InvertStageAndBox(w, 200, kSide); }},
        {"inverting the stage with the brush",
         [](EmfWriter& w) {
             for (int round = 0; round < 100; ++round) {
                 ByteWriter& out = w.Begin(EMR_BITBLT);
                 w.WriteRect({});
                 for (const int v : {0, 0, kSide, kSide}) out.Write<int32_t>(v);
                 out.Write<uint32_t>(0x005A0049);
                 out.WriteZeros(8 + 24 + 8 + 16);
                 w.End();
             }
         }},
        {"regions of many rectangles",
         [](EmfWriter& w) {
             std::vector<TRect> cells;
             for (int y = 0; y < kSide && cells.size() < 20000; y += 4)
                 for (int x = y / 4 % 2 * 4; x < kSide && cells.size() < 20000; x += 8)
                     cells.push_back({x, y, x + 4, y + 4});
             for (const uint32_t type : {EMR_FILLRGN, EMR_FRAMERGN, EMR_INVERTRGN, EMR_PAINTRGN})
                 RegionRecord(w, type, cells);
         }},
        {"shaded triangles over the stage",
         [](EmfWriter& w) {
             for (int i = 0; i < 60; ++i) ShadedTriangle(w, {0, 0}, {kSide, 0}, {0, kSide});
         }},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.records(w);
        const TMetafile metafile(test::StageOf(w, kSide));
        TBitmap bitmap = WhiteBitmap(kSide, kSide);
        SCOPED_TRACE(c.name);
        test::ExpectCostWithin(test::CostOf([&] { metafile.Draw(bitmap.Canvas(), bitmap.Bounds()); }),
                               (int64_t{64} << 20) + int64_t{20} * kSide * kSide, 1 + 150e-9 * kSide * kSide);
    }
}

TEST(MetafilePlayer, BlendsSourcesWhoseColoursCarryTheirAlpha) {
    // A 2 x 2 source of half-covering red, its colour multiplied by its alpha as blending expects.
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        ByteWriter& out = w.Begin(EMR_ALPHABLEND);
        w.WriteRect({});
        for (const int32_t v : {10, 10, 20, 20}) out.Write<int32_t>(v);
        out.Write<uint32_t>(0x01FF0000);  // over, full constant alpha, the source's own alpha
        out.Write<int32_t>(0);
        out.Write<int32_t>(0);
        for (const float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) out.Write<float>(v);
        for (const uint32_t v : {0u, 0u, 108u, 40u, 148u, 16u}) out.Write<uint32_t>(v);
        out.Write<int32_t>(2);
        out.Write<int32_t>(2);
        for (const uint32_t v : {40u, 2u, 2u, 0x200001u, 0u, 16u, 0u, 0u, 0u, 0u}) out.Write<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.Write<uint32_t>(0x80800000);
        w.End();
    }));
    const TColor blended = PixelAt(bitmap, 20, 20);
    EXPECT_NEAR(GetRValue(blended), 255, 2);
    EXPECT_NEAR(GetGValue(blended), 127, 2);
    EXPECT_NEAR(GetBValue(blended), 127, 2);
}

TEST(MetafilePlayer, TransfersToTheDeviceDrawTheBandOfRowsTheyCarry) {
    // A picture 4 x 40 stored from the bottom up, of which the record holds rows 10 to 29 counted from the
    // bottom: red, then blue. Row 0 goes to the bottom of the destination, rows 10 to 29 to its lines 29 to 10.
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        ByteWriter& out = w.Begin(EMR_SETDIBITSTODEVICE);
        w.WriteRect({});
        for (const int32_t v : {10, 0, 0, 0, 4, 40}) out.Write<int32_t>(v);
        for (const uint32_t v : {76u, 40u, 116u, 240u, 0u, 10u, 20u}) out.Write<uint32_t>(v);
        for (const uint32_t v : {40u, 4u, 40u, 0x180001u, 0u, 0u, 0u, 0u, 0u, 0u}) out.Write<uint32_t>(v);
        for (int row = 0; row < 20; ++row)
            for (int x = 0; x < 4; ++x)
                for (const uint8_t byte :
                     row < 10 ? std::array<uint8_t, 3>{0, 0, 255} : std::array<uint8_t, 3>{255, 0, 0})
                    out.Write<uint8_t>(byte);
        w.End();
    }));
    for (const auto& [y, color] :
         std::initializer_list<std::pair<int, TColor>>{{5, clWhite}, {15, clBlue}, {25, clRed}, {35, clWhite}})
        EXPECT_EQ(PixelAt(bitmap, 11, y), color) << y;
}

TEST(MetafilePlayer, SkipsExtendedRecordsAndNotesThem) {
    const TMetafile metafile = MetafileOf([](EmfWriter& w) {
        ByteWriter& out = w.Begin(EMR_GDICOMMENT);
        out.Write<uint32_t>(16);
        out.WriteText("EMF+");
        out.WriteZeros(12);
        w.End();
        w.Add(EMR_RECTANGLE, {10, 10, 20, 20});
    });
    TBitmap bitmap = WhiteBitmap(100, 100);
    TMetafilePlayer player(metafile, bitmap.Canvas(), bitmap.Bounds());
    player.PlayAll();
    EXPECT_TRUE(player.ExtendedRecordsSeen());
    EXPECT_EQ(PixelAt(bitmap, 10, 15), clBlack);
}

// Hostile input.

Bytes ValidBytes() {
    const TMetafile metafile = MetafileOf([](EmfWriter& w) { w.Add(EMR_RECTANGLE, {0, 0, 10, 10}); });
    return Bytes(metafile.Data().begin(), metafile.Data().end());
}

TEST(MetafileLoading, RefusesDamagedFilesAndSurvivesDamagedRecords) {
    const Bytes valid = ValidBytes();
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
        bool loads;
    };
    const Damage cases[] = {
        {"truncated inside the header", [](Bytes& b) { b.resize(40); }, false},
        {"truncated inside a record", [](Bytes& b) { b.resize(b.size() - 30); }, false},
        {"a record claims more than the file holds", [](Bytes& b) { Store<uint32_t>(&b[4], 0xFFFFFFF0); }, false},
        {"a record size that is not a multiple of four", [](Bytes& b) { Store<uint32_t>(&b[4], 110); }, false},
        {"a record of no size", [](Bytes& b) { Store<uint32_t>(&b[b.size() - 20 + 4], 0); }, false},
        {"not a metafile", [](Bytes& b) { b[0] = 7; }, false},
        {"a header with no device", [](Bytes& b) { std::fill(b.begin() + 72, b.begin() + 88, 0); }, true},
        {"more handles than anything", [](Bytes& b) { Store<uint16_t>(&b[56], 0xFFFF); }, true},
        {"a frame wider than any number", [](Bytes& b) { Store<int32_t>(&b[32], INT32_MAX); }, true},
        {"a frame that runs backwards", [](Bytes& b) { Store<int32_t>(&b[24], INT32_MIN); }, true},
        {"a device of millions of millimetres", [](Bytes& b) { Store<int32_t>(&b[80], 1 << 30); }, true},
    };
    for (const Damage& damage : cases) {
        Bytes bytes = valid;
        damage.apply(bytes);
        TMemoryStream stream;
        stream.WriteBytes(bytes);
        stream.SetPosition(0);
        TMetafile metafile;
        if (!damage.loads) {
            EXPECT_THROW(metafile.LoadFromStream(stream), EInvalidGraphic) << damage.what;
            continue;
        }
        ASSERT_NO_THROW(metafile.LoadFromStream(stream)) << damage.what;
        TBitmap bitmap = WhiteBitmap(20, 20);
        metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    }
}

/// The most memory the process has held so far, in kilobytes.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(MetafileLoading, AClipUnderAVastWorldTransformTakesLittleMemory) {
    // Found by fuzzing: the corners of a clip rectangle turned by a factor of 10^28, cut to the surface, came out
    // of the cut by rounding and made a region of billions of rows.
    TMetafile metafile;
    metafile.LoadFromFile(test::SourceFolder() / "fuzz/seeds/metafile/clip_under_a_vast_turn.emf");
    const long before = PeakKilobytes();
    TBitmap bitmap = WhiteBitmap(48, 32);
    TMetafilePlayer player(metafile, bitmap.Canvas(), {-8, -8, 56, 40});
    player.PlayAll();
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
}

TEST(MetafileLoading, RecordsThatLieAboutTheirContentChangeNothing) {
    const TMetafile metafile = MetafileOf(
        [](EmfWriter& w) {
            w.Add(EMR_SELECTOBJECT, {3000});  // beyond the table
            w.Add(EMR_DELETEOBJECT, {-5});
            w.Add(EMR_CREATEPEN, {60000, PS_SOLID, 5, 0, 0xFF});  // beyond the table
            w.Add(EMR_POLYLINE, {0, 0, 0, 0, 1000000});           // a million points, none there
            w.Add(EMR_POLYPOLYGON, {0, 0, 0, 0, 2, 3, 1, 1});     // counts that do not add up
            w.Add(EMR_RESTOREDC, {5});                            // nothing saved
            w.Add(EMR_SETBRUSHORGEX, {INT32_MAX, INT32_MIN});     // beyond any pixel
            w.Add(EMR_SCALEWINDOWEXTEX, {INT32_MAX, 1, INT32_MIN, -1});
            w.Add(EMR_SETWINDOWEXTEX, {0, 0});
            w.Add(EMR_SETMAPMODE, {99});
            // Clips and blits that the transform throws beyond any whole number of pixels.
            const int32_t huge = std::bit_cast<int32_t>(1e12f);
            w.Add(EMR_SETWORLDTRANSFORM, {huge, 0, 0, huge, 0, 0});
            w.Add(EMR_EXCLUDECLIPRECT, {-5, -5, 5, 5});
            w.Add(EMR_BITBLT,
                  {0, 0, 0, 0, -5, -5, 10, 10, int32_t(DSTINVERT), 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
            w.Add(EMR_MODIFYWORLDTRANSFORM, {0, 0, 0, 0, 0, 0, MWT_IDENTITY});
            // A font turned by the most negative angle there is.
            w.Add(EMR_EXTCREATEFONTINDIRECTW,
                  {1, -20, 0, INT32_MIN, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            w.Add(EMR_SELECTOBJECT, {1});
            w.Add(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 1, 76, 0, 0, 0, 0, 0, 0, 'A'});
            w.Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
            w.Add(EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 80, 40000, 120, 0, 0, int32_t(SRCCOPY), 10, 10});
            w.Add(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 5, 5, 1 << 30, 76, 0, 0, 0, 0, 0, 0});
            w.Add(EMR_RECTANGLE, {10, 10, 20, 20});
        },
        2);
    TBitmap bitmap = WhiteBitmap(100, 100);
    TMetafilePlayer player(metafile, bitmap.Canvas(), bitmap.Bounds());
    player.PlayAll();
    EXPECT_EQ(player.State().Pen, LogPen{});
    EXPECT_EQ(player.State().MapMode, MM_TEXT);
    EXPECT_EQ(PixelAt(bitmap, 10, 15), clBlack);
}

// Raster work.

TEST(RasterOperation, CombinesPatternSourceAndDestinationByTheOperationsCode) {
    const uint32_t p = 0xF0F0F0, s = 0xCCCCCC, d = 0xAAAAAA;
    struct Case {
        uint32_t rop;
        uint32_t expected;
    };
    for (const Case c : {Case{SRCCOPY, s}, Case{PATCOPY, p}, Case{DSTINVERT, ~d}, Case{SRCINVERT, s ^ d},
                         Case{SRCAND, s & d}, Case{SRCPAINT, s | d}, Case{0x005A0049, p ^ d}, Case{0x00C000CA, p & s},
                         Case{BLACKNESS, 0}, Case{WHITENESS, ~0u}, Case{0x00B8074A, (p & ~s) | (d & s)}}) {
        EXPECT_EQ(TernaryRop(c.rop, p, s, d) & 0xFFFFFF, c.expected & 0xFFFFFF) << std::hex << c.rop;
    }
    EXPECT_TRUE(RopUsesSource(SRCCOPY));
    EXPECT_FALSE(RopUsesSource(PATCOPY));
    EXPECT_FALSE(RopUsesSource(DSTINVERT));
}

TEST(RasterOperation, BlitsUnderAnyOperationWithTheBrushAsPattern) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        w.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, 0x00FF00, 0});
        w.Add(EMR_SELECTOBJECT, {1});
        // A pattern blit with no source: inverts what lies under it and the green pattern together.
        ByteWriter& out = w.Begin(EMR_BITBLT);
        w.WriteRect({});
        for (const int v : {10, 10, 30, 30}) out.Write<int32_t>(v);
        out.Write<uint32_t>(0x005A0049);
        out.WriteZeros(8 + 24 + 8 + 16);
        w.End();
    }));
    EXPECT_EQ(PixelAt(bitmap, 20, 20), RGB(255, 0, 255));
    EXPECT_EQ(PixelAt(bitmap, 5, 5), clWhite);
}

/// A bitmap's header for a record: `width` x 1, bottom up, with a black and white palette at one bit.
void WriteDibHeader(ByteWriter& out, int width, int bits) {
    out.Write<uint32_t>(40);
    out.Write<int32_t>(width);
    out.Write<int32_t>(1);
    out.Write<uint16_t>(1);
    out.Write<uint16_t>(uint16_t(bits));
    out.WriteZeros(24);
    if (bits == 1) {
        out.Write<uint32_t>(0x000000);
        out.Write<uint32_t>(0xFFFFFF);
    }
}

TEST(RasterOperation, MasksChooseBetweenTheForegroundAndBackgroundOperations) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        ByteWriter& out = w.Begin(EMR_MASKBLT);
        w.WriteRect({});
        for (const int v : {0, 0, 20, 10}) out.Write<int32_t>(v);
        out.Write<uint32_t>(0xAA000000 | SRCCOPY);  // copy where the mask is set, keep the rest
        out.WriteZeros(8);
        for (const float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) out.Write<float>(v);
        out.WriteZeros(8);
        constexpr uint32_t kFixed = 128, kSourceInfo = 40, kSourceBits = 8, kMaskInfo = 48, kMaskBits = 4;
        for (const uint32_t v : {kFixed, kSourceInfo, kFixed + kSourceInfo, kSourceBits}) out.Write<uint32_t>(v);
        out.WriteZeros(12);  // the mask's corner and colour usage
        const uint32_t mask_at = kFixed + kSourceInfo + kSourceBits;
        for (const uint32_t v : {mask_at, kMaskInfo, mask_at + kMaskInfo, kMaskBits}) out.Write<uint32_t>(v);
        WriteDibHeader(out, 2, 24);
        for (const uint8_t byte : {0, 255, 0, 0, 255, 0, 0, 0}) out.Write<uint8_t>(byte);  // two green pixels
        WriteDibHeader(out, 2, 1);
        out.Write<uint32_t>(0x80);  // the left pixel set
        w.End();
    }));
    EXPECT_EQ(PixelAt(bitmap, 5, 5), clLime);
    EXPECT_EQ(PixelAt(bitmap, 15, 5), clWhite);
}

TEST(RasterOperation, ParallelogramsCarryTheSourceAndItsMask) {
    TBitmap bitmap = Play(MetafileOf([](EmfWriter& w) {
        ByteWriter& out = w.Begin(EMR_PLGBLT);
        w.WriteRect({});
        // Top left at (10, 10), top right at (50, 10), bottom left at (30, 50): a slanted parallelogram.
        for (const int v : {10, 10, 50, 10, 30, 50, 0, 0, 2, 1}) out.Write<int32_t>(v);
        for (const float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) out.Write<float>(v);
        out.WriteZeros(8);
        constexpr uint32_t kFixed = 140, kSourceInfo = 40, kSourceBits = 8, kMaskInfo = 48, kMaskBits = 4;
        for (const uint32_t v : {kFixed, kSourceInfo, kFixed + kSourceInfo, kSourceBits}) out.Write<uint32_t>(v);
        out.WriteZeros(12);
        const uint32_t mask_at = kFixed + kSourceInfo + kSourceBits;
        for (const uint32_t v : {mask_at, kMaskInfo, mask_at + kMaskInfo, kMaskBits}) out.Write<uint32_t>(v);
        WriteDibHeader(out, 2, 24);
        for (const uint8_t byte : {0, 255, 0, 0, 255, 0, 0, 0}) out.Write<uint8_t>(byte);
        WriteDibHeader(out, 2, 1);
        out.Write<uint32_t>(0x80);
        w.End();
    }));
    EXPECT_EQ(PixelAt(bitmap, 22, 20), clLime);   // the left half, slanted
    EXPECT_EQ(PixelAt(bitmap, 12, 40), clWhite);  // left of the slant
    EXPECT_EQ(PixelAt(bitmap, 45, 20), clWhite);  // the masked right half
}

TEST(RasterOperation, TransfersThatRunBackwardsMirrorTheirPicture) {
    // Green and red side by side, put down at ten pixels a unit from x = 4 back to 2, so that red comes first.
    const auto mirrored = [](uint32_t type, uint32_t rop) {
        return Play(MetafileOf([&](EmfWriter& w) {
            w.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
            w.Add(EMR_SETVIEWPORTEXTEX, {10, 10});
            ByteWriter& out = w.Begin(type);
            w.WriteRect({});
            for (const int v : {4, 1, -2, 1}) out.Write<int32_t>(v);
            out.Write<uint32_t>(rop);
            out.WriteZeros(8);
            for (const float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) out.Write<float>(v);
            out.WriteZeros(8);
            const uint32_t fixed = type == EMR_BITBLT ? 100 : 108;
            for (const uint32_t v : {fixed, 40u, fixed + 40, 8u}) out.Write<uint32_t>(v);
            if (type != EMR_BITBLT) {
                out.Write<int32_t>(2);
                out.Write<int32_t>(1);
            }
            WriteDibHeader(out, 2, 24);
            for (const uint8_t byte : {0, 255, 0, 0, 0, 255, 0, 0}) out.Write<uint8_t>(byte);
            w.End();
        }));
    };
    for (const auto& [type, rop] : {std::pair{EMR_BITBLT, SRCCOPY}, std::pair{EMR_BITBLT, SRCAND},
                                    std::pair{EMR_STRETCHBLT, SRCCOPY}, std::pair{EMR_STRETCHBLT, SRCAND}}) {
        TBitmap bitmap = mirrored(type, rop);
        EXPECT_EQ(PixelAt(bitmap, 25, 15), clRed) << type << " " << rop;
        EXPECT_EQ(PixelAt(bitmap, 35, 15), clLime) << type << " " << rop;
    }
}

TEST(RasterOperation, HatchesRunInTheirDirectionsOverTheBackgroundWhenOpaque) {
    auto hatch = [](uint32_t style, int mode) {
        return Play(MetafileOf([&](EmfWriter& w) {
            w.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, 0x000000, int32_t(style)});
            w.Add(EMR_SELECTOBJECT, {1});
            w.Add(EMR_SELECTOBJECT, {int32_t(NULL_PEN)});
            w.Add(EMR_SETBKMODE, {mode});
            w.Add(EMR_SETBKCOLOR, {0x0000FF});
            w.Add(EMR_RECTANGLE, {0, 0, 64, 64});
        }));
    };
    // Downward from left to right, then upward.
    TBitmap forward = hatch(HS_FDIAGONAL, TRANSPARENT), backward = hatch(HS_BDIAGONAL, OPAQUE);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(PixelAt(forward, 16 + i, 16 + i), clBlack);
        EXPECT_EQ(PixelAt(forward, 16 + i, 19 - i + 8), i == 1 || i == 5 ? PixelAt(forward, 16 + i, 27 - i) : clWhite);
        EXPECT_EQ(PixelAt(backward, 16 + i, 23 - i), clBlack);
    }
    EXPECT_EQ(PixelAt(backward, 16, 16), clRed);  // the gaps show the background
}

TEST(RasterOperation, PatternBrushesTileTheirBitsInTheFontAndBrushColours) {
    TMetafileCanvas canvas({100, 100});
    canvas.Pen.Style = psClear;
    canvas.Brush.Style = bsPattern;
    canvas.Brush.Color = clRed;
    canvas.Font.Color = clBlue;
    // A checkerboard of four-pixel squares, the top left one set.
    canvas.Brush.Pattern = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
    canvas.Rectangle({0, 0, 64, 64});
    TBitmap bitmap = Play(canvas.Finish());
    for (const auto& [x, y, color] : {std::tuple{1, 1, clRed},
                                      {5, 1, clBlue},
                                      {1, 5, clBlue},
                                      {5, 5, clRed},
                                      {9, 9, clRed},
                                      {13, 9, clBlue},
                                      {60, 60, clRed}})
        EXPECT_EQ(PixelAt(bitmap, x, y), color) << x << ", " << y;
    EXPECT_EQ(PixelAt(bitmap, 70, 70), clWhite);
}

/// A placeable old-style metafile of 300 x 200 units at 96 a inch, with the given records.
Bytes WmfOf(const std::function<void(ByteWriter&)>& records) {
    ByteWriter body;
    records(body);
    body.Write<uint32_t>(3);
    body.Write<uint16_t>(0);
    ByteWriter file;
    const uint16_t key[] = {0xCDD7, 0x9AC6, 0, 0, 0, 300, 200, 96, 0, 0};
    uint16_t checksum = 0;
    for (const uint16_t word : key) {
        file.Write<uint16_t>(word);
        checksum ^= word;
    }
    file.Write<uint16_t>(checksum);
    for (const uint16_t word : {1, 9, 0x300}) file.Write<uint16_t>(word);
    file.Write<uint32_t>(uint32_t((18 + body.Size()) / 2));
    file.Write<uint16_t>(4);
    file.Write<uint32_t>(64);
    file.Write<uint16_t>(0);
    file.WriteBytes(body.Data());
    return file.Take();
}

void WmfRecord(ByteWriter& out, uint16_t function, std::initializer_list<int> words) {
    out.Write<uint32_t>(uint32_t(3 + words.size()));
    out.Write<uint16_t>(function);
    for (const int word : words) out.Write<uint16_t>(uint16_t(word));
}

/// How often each of the 8 x 8 places of a tile is dark within a box, as a string of counts that does not
/// depend on where the tile starts.
std::string FoldedPattern(const QImage& image, QRect box) {
    int counts[8][8] = {};
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++counts[y % 8][x % 8];
    // Every shift of the tile, the smallest spelling taken.
    std::string best;
    for (int sy = 0; sy < 8; ++sy) {
        for (int sx = 0; sx < 8; ++sx) {
            std::string spelled;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) spelled += counts[(y + sy) % 8][(x + sx) % 8] > 8 ? '#' : '.';
            if (best.empty() || spelled < best) best = spelled;
        }
    }
    return best;
}

TEST(MetafileJudged, OldStyleHatchesMatchLibwmf) {
    // Horizontal, vertical, cross and diagonal cross: the judge turns the single diagonals the other way.
    const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_CROSS, HS_DIAGCROSS};
    const Bytes wmf = WmfOf([&](ByteWriter& out) {
        WmfRecord(out, 0x020B, {0, 0});
        WmfRecord(out, 0x020C, {200, 300});
        WmfRecord(out, 0x0102, {OPAQUE});
        WmfRecord(out, 0x0201, {0xFFFF, 0x00});  // yellow background
        for (int i = 0; i < 4; ++i) {
            WmfRecord(out, 0x02FC, {BS_HATCHED, 0x0000, 0x80, hatches[i]});
            WmfRecord(out, 0x012D, {0});
            const int x = (i % 2) * 150, y = (i / 2) * 100;
            WmfRecord(out, 0x041B, {y + 90, x + 140, y + 10, x + 10});
            WmfRecord(out, 0x01F0, {0});
        }
    });
    const test::TempFolder folder;
    const Path file = folder.Write("hatches.wmf", AsText(wmf));
    test::OutputOf({"wmf2gd", "--maxwidth=300", "--maxheight=200", "--maxsize", "-o", (folder / "judge.png").string(),
                    file.string()});
    const QImage theirs =
        QImage(QString::fromStdString((folder / "judge.png").string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(theirs.size(), QSize(300, 200));

    TMetafile metafile;
    metafile.LoadFromFile(file);
    EXPECT_FALSE(metafile.Enhanced());
    TBitmap bitmap = WhiteBitmap(300, 200);
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    const QImage ours = ToQImage(bitmap).convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i) {
        const int x = (i % 2) * 150, y = (i / 2) * 100;
        // Well inside each rectangle, where the two differ in neither outline nor edge.
        const QRect inside(x + 30, y + 30, 80, 40);
        EXPECT_EQ(FoldedPattern(ours, inside), FoldedPattern(theirs, inside)) << hatches[i];
        EXPECT_EQ(ours.pixel(inside.center()) == theirs.pixel(inside.center()) ||
                      qGray(ours.pixel(inside.center())) < 100 || qGray(theirs.pixel(inside.center())) < 100,
                  true);
    }
}

TMetafile OldStyleMetafile(const Bytes& wmf) {
    TMemoryStream in;
    in.WriteBytes(wmf);
    in.SetPosition(0);
    TMetafile metafile;
    metafile.LoadFromStream(in);
    return metafile;
}

TEST(MetafileConversion, OldStyleRecordsPlayByTheirLayouts) {
    const Bytes wmf = WmfOf([](ByteWriter& out) {
        // Block transfers without a source carry a reserved word before their destination.
        WmfRecord(out, 0x0940, {0x0042, 0x0000, 0, 0, 0, 40, 40, 10, 10});
        WmfRecord(out, 0x0B41, {0x0042, 0x0000, 40, 40, 0, 0, 0, 40, 40, 10, 100});
        // A flood fill within an outline drawn without a brush.
        WmfRecord(out, 0x02FC, {BS_NULL, 0, 0, 0});
        WmfRecord(out, 0x012D, {0});
        WmfRecord(out, 0x041B, {180, 280, 100, 200});
        // A bitmap object of the first versions holds its place in the table: the brush goes to the next.
        WmfRecord(out, 0x02FD, {2, 2, 2, 1, 1, 0, 0});
        WmfRecord(out, 0x02FC, {BS_SOLID, 0x0000, 0xFF, 0});
        WmfRecord(out, 0x012D, {2});
        WmfRecord(out, 0x0419, {0, 0, 140, 240});
        // Selecting a region makes it the clip.
        WmfRecord(out, 0x06FF, {0, 6, 0, 0, 40, 1, 4, 10, 100, 60, 150, 2, 100, 150, 10, 60, 2});
        WmfRecord(out, 0x012D, {3});
        WmfRecord(out, 0x041B, {195, 150, 90, 0});
        // A face name of the 8-bit code page: "A" and the euro sign.
        WmfRecord(out, 0x02FB, {-20, 0, 0, 0, 400, 0, 0, 0, 0, 'A' | 0x80 << 8, 0});
        WmfRecord(out, 0x012D, {4});
    });
    const TMetafile metafile = OldStyleMetafile(wmf);
    TBitmap bitmap = WhiteBitmap(300, 200);
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    for (const auto& [x, y, color] : std::initializer_list<std::tuple<int, int, TColor>>{{30, 30, clBlack},
                                                                                         {120, 30, clBlack},
                                                                                         {60, 30, clWhite},
                                                                                         {240, 140, clBlue},
                                                                                         {290, 190, clWhite},
                                                                                         {30, 120, clBlue},
                                                                                         {100, 120, clWhite},
                                                                                         {5, 95, clWhite}})
        EXPECT_EQ(PixelAt(bitmap, x, y), color) << x << ", " << y;
    TMetafilePlayer player(metafile, nullptr, {0, 0, 300, 200});
    player.PlayAll();
    EXPECT_EQ(player.State().Font.FaceName, u"A\u20AC");
}

TEST(MetafileConversion, OldStyleBlitsThatRunBackwardsMirrorTheirPicture) {
    // A picture 20 x 1 of green and then red, put down from x = 60 back to 40.
    std::vector<uint8_t> dib;
    for (const uint32_t v : {40u, 20u, 1u, 0x180001u, 0u, 60u, 0u, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i) dib.push_back(uint8_t(v >> 8 * i));
    for (int x = 0; x < 20; ++x)
        for (const uint8_t byte : x < 10 ? std::array<uint8_t, 3>{0, 255, 0} : std::array<uint8_t, 3>{0, 0, 255})
            dib.push_back(byte);
    const Bytes wmf = WmfOf([&](ByteWriter& out) {
        out.Write<uint32_t>(uint32_t(3 + 8 + dib.size() / 2));
        out.Write<uint16_t>(0x0940);
        for (const int word : {0x0020, 0x00CC, 0, 0, 10, -20, 150, 60}) out.Write<uint16_t>(uint16_t(word));
        out.WriteBytes(dib);
    });
    const TMetafile metafile = OldStyleMetafile(wmf);
    TBitmap bitmap = WhiteBitmap(300, 200);
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    EXPECT_EQ(PixelAt(bitmap, 45, 155), clRed);
    EXPECT_EQ(PixelAt(bitmap, 55, 155), clLime);
}

TEST(MetafileConversion, KeepsTheOldStyleBytesAndTheirSize) {
    const Bytes wmf = WmfOf([](ByteWriter& out) { WmfRecord(out, 0x041B, {190, 290, 10, 10}); });
    ASSERT_TRUE(IsWmfData(wmf));
    TMemoryStream in;
    in.WriteBytes(wmf);
    in.SetPosition(0);
    TMetafile metafile;
    metafile.LoadFromStream(in);
    EXPECT_EQ(metafile.Width(), 300);
    EXPECT_EQ(metafile.Height(), 200);
    TMemoryStream out;
    metafile.SaveToStream(out);
    EXPECT_EQ(out.Size(), int64_t(wmf.size()));
    metafile.SetEnhanced(true);
    TMemoryStream enhanced;
    metafile.SaveToStream(enhanced);
    enhanced.SetPosition(0);
    EXPECT_TRUE(IsEmfData(enhanced.ReadToEnd()));
}

}  // namespace
}  // namespace reelpost
