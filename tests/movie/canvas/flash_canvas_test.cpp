#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "movie/canvas/flash_canvas.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/media/bmp_reader.h"
#include "movie/shape.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/emf_writer.h"
#include "support/locations.h"
#include "support/metafile_records.h"
#include "support/peak_memory.h"

namespace reelpost::movie {
namespace {

using swf::TSWFStyleChangeRecord;

/// A metafile of 400 by 300 pixels whose records the test writes.
class Records {
public:
    void Add(uint32_t type, std::initializer_list<int32_t> fields) { writer_.Add(type, fields); }
    ByteWriter& Begin(uint32_t type) { return writer_.Begin(type); }
    /// A mapping of `window` logical units onto `viewport` pixels, the logical origin at `origin`.
    void Map(TSize window, TSize viewport, TPoint origin = {}) {
        Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
        Add(EMR_SETWINDOWEXTEX, {window.Width, window.Height});
        Add(EMR_SETVIEWPORTEXTEX, {viewport.Width, viewport.Height});
        if (origin != TPoint{}) Add(EMR_SETVIEWPORTORGEX, {origin.X, origin.Y});
    }
    void End() { writer_.End(); }
    TMetafile Finish(uint16_t handles = 8) {
        return TMetafile(writer_.Finish({0, 0, 400 * 2540 / 96 - 1, 300 * 2540 / 96 - 1}, handles));
    }

private:
    EmfWriter writer_;
};

/// A pixel movie whose canvas has converted the metafile.
struct Converted {
    explicit Converted(const TMetafile& metafile, uint8_t options = TFlashCanvas::coRasterFallback)
        : movie(0, 0, 400, 300, 12, swf::scPix) {
        movie.GetCanvas().Options = options;
        movie.GetCanvas().DrawMetafile({0, 0, 400, 300}, metafile, false);
    }

    TFlashShape& Shape(int index) { return movie.Shapes().GetItem(uint16_t(index)); }
    int ShapeCount() { return movie.Shapes().Count(); }

    TFlashMovie movie;
};

/// The moves of a shape's records, in pixels.
std::vector<TPoint> Moves(TFlashShape& shape) {
    std::vector<TPoint> moves;
    for (const auto& record : shape.Records())
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo)
            moves.push_back({change->MoveTo->X / 20, change->MoveTo->Y / 20});
    return moves;
}

uint32_t SolidColor(TFlashShape& shape, size_t index = 0) {
    return static_cast<const swf::TSWFColorFill&>(*shape.FillStyles().at(index)).Color.GetRGBA();
}

/// The placements in a sprite, by depth.
std::vector<TFlashPlaceObject*> Placements(TFlashSprite& sprite) {
    std::vector<TFlashPlaceObject*> found;
    for (const auto& object : sprite.ObjectList())
        if (auto* placement = dynamic_cast<TFlashPlaceObject*>(object.get())) found.push_back(placement);
    return found;
}

TPoint Translation(TFlashPlaceObject& placement) {
    const auto& rec = placement.Tag().GetMatrix().GetRec();
    return {rec.TranslateX / 20, rec.TranslateY / 20};
}

TEST(FlashCanvas, AFlushWithoutDrawingMakesNothingAndTwoFlushesShareTheRootSprite) {
    TFlashMovie movie(0, 0, 400, 300, 12, swf::scPix);
    TFlashCanvas& canvas = movie.GetCanvas();
    canvas.SetBkColor(clRed);
    canvas.Flush();
    EXPECT_EQ(movie.ObjectList().size(), 0u);
    EXPECT_EQ(canvas.PlaceCanvas(1, true, nullptr), nullptr);

    canvas.Brush.Color = clBlue;
    canvas.Rectangle({10, 10, 50, 50});
    canvas.Flush();
    canvas.Ellipse({60, 10, 100, 50});
    canvas.Flush();
    // Each flush is a drawing of its own, in the same root sprite.
    EXPECT_EQ(movie.Sprites().Count(), 1u);
    EXPECT_EQ(movie.Shapes().Count(), 2u);
    TFlashSprite& root = movie.Sprites().GetItem(0);
    EXPECT_EQ(root.MaxDepth(), 2);
    TFlashPlaceObject* placement = canvas.PlaceCanvas(3, true, nullptr);
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->GetDepth(), 3);
    EXPECT_EQ(placement->Character(), &root);
    EXPECT_EQ(SolidColor(movie.Shapes().GetItem(0)), swf::ColorToSWFRGBA(clBlue, 255));

    canvas.Rectangle({10, 10, 50, 50});
    canvas.PlaceCanvas(1, true, nullptr);
    EXPECT_EQ(movie.Sprites().Count(), 2u) << "a cleared root starts again";
}

TEST(FlashCanvas, AFittedMetafileIsScaledAndMovedIntoItsRectangle) {
    Records records;
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    const TMetafile metafile = records.Finish();
    for (const bool fit : {false, true}) {
        TFlashMovie movie(0, 0, 800, 600, 12, swf::scPix);
        movie.GetCanvas().DrawMetafile({20, 30, 820, 630}, metafile, fit);
        TFlashPlaceObject& placement = *Placements(movie.Sprites().GetItem(0))[0];
        const auto& matrix = placement.Tag().GetMatrix().GetRec();
        EXPECT_EQ(matrix.TranslateX, 400);
        EXPECT_EQ(matrix.TranslateY, 600);
        // A fitted drawing is converted into the rectangle's pixels, as the platform draws it there.
        EXPECT_FALSE(matrix.HasScale);
        TFlashShape& shape = movie.Shapes().GetItem(0);
        EXPECT_EQ(shape.GetXMin(), fit ? 20 : 10);
        EXPECT_EQ(shape.GetYMax(), fit ? 160 : 80);
    }
}

TEST(FlashCanvas, AMetafilesFrameIsRoundedToTheNearestPixel) {
    // The frame of 400 by 300 pixels, a hundredth of a millimetre short, still maps a pixel onto a pixel.
    Records records;
    records.Add(EMR_MOVETOEX, {0, 0});
    records.Add(EMR_LINETO, {400, 300});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 1);
    EXPECT_EQ(converted.Shape(0).GetXMax(), 400);
    EXPECT_EQ(converted.Shape(0).GetYMax(), 300);
}

TEST(FlashCanvas, DrawsWithTheFormatsDefaultsUntilSomethingIsSelected) {
    Records records;
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    records.Add(EMR_SELECTOBJECT, {int32_t(0x80000000 | 1)});  // the light grey stock brush
    records.Add(EMR_SELECTOBJECT, {int32_t(0x80000000 | 8)});  // the null stock pen
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    // A solid pen with flat ends and mitred joins still draws.
    records.Add(EMR_CREATEPEN, {1, 0x2200, 3, 0, int32_t(RGB(0, 0, 255))});
    records.Add(EMR_SELECTOBJECT, {1});
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 3);
    ASSERT_EQ(converted.Shape(2).LineStyles().size(), 1u);
    EXPECT_EQ(converted.Shape(2).LineStyles()[0]->Width, 60);
    TFlashShape& first = converted.Shape(0);
    EXPECT_EQ(SolidColor(first), 0xFFFFFFFFu) << "white brush";
    ASSERT_EQ(first.LineStyles().size(), 1u) << "black pen";
    EXPECT_EQ(first.LineStyles()[0]->Color.GetRGBA(), 0xFF000000u);
    EXPECT_EQ(SolidColor(converted.Shape(1)), 0xFFC0C0C0u);
    EXPECT_TRUE(converted.Shape(1).LineStyles().empty());
}

TEST(FlashCanvas, PensAndBrushesGiveLinesDashesAndFills) {
    Records records;
    records.Add(EMR_SETBKCOLOR, {int32_t(RGB(0, 255, 0))});
    records.Add(EMR_CREATEPEN, {1, PS_DASH, 2, 0, int32_t(RGB(255, 0, 0))});
    records.Add(EMR_SELECTOBJECT, {1});
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    records.Add(EMR_DELETEOBJECT, {1});
    records.Add(EMR_SETBKMODE, {TRANSPARENT});
    records.Add(EMR_CREATEBRUSHINDIRECT, {2, BS_HATCHED, int32_t(RGB(0, 0, 255)), HS_CROSS});
    records.Add(EMR_SELECTOBJECT, {2});
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    TFlashShape& dashed = converted.Shape(0);
    ASSERT_TRUE(dashed.IsDashed());
    EXPECT_EQ(dashed.DashPattern().GetCount(), 2);
    EXPECT_EQ(dashed.DashPattern().GetItem(0), 18);
    EXPECT_EQ(dashed.DashPattern().GetItem(1), 6);
    EXPECT_EQ(dashed.GapColor().GetRGBA(), 0xFF00FF00u) << "gaps in the background colour";
    EXPECT_EQ(dashed.LineStyles()[0]->Width, 40);

    TFlashShape& hatched = converted.Shape(1);
    EXPECT_TRUE(hatched.LineStyles().empty()) << "the deleted pen draws nothing";
    ASSERT_EQ(hatched.FillStyles().size(), 1u);
    EXPECT_EQ(hatched.FillStyles()[0]->FillType, swf::kTileBitmapFill);
    TFlashImage& tile = converted.movie.Images().GetItem(0);
    EXPECT_EQ(tile.Width(), 8);
    EXPECT_TRUE(tile.HasAlpha()) << "a transparent background";
    int lit = 0;
    const TBMPReader& pattern = tile.GetBitmap();
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) lit += pattern.GetPixelColor(row, column) == TBGR{255, 0, 0};
    EXPECT_EQ(lit, 15) << "a cross of one row and one column";
}

TEST(FlashCanvas, AHatchInTheBackgroundsOwnColourStaysVisibleOverATransparentBackground) {
    Records records;
    records.Add(EMR_SETBKCOLOR, {int32_t(RGB(0, 0, 255))});
    records.Add(EMR_SETBKMODE, {TRANSPARENT});
    records.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(RGB(0, 0, 255)), HS_CROSS});
    records.Add(EMR_SELECTOBJECT, {1});
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    Converted converted(records.Finish());
    TFlashImage& tile = converted.movie.Images().GetItem(0);
    ASSERT_TRUE(tile.HasAlpha());
    const TBMPReader& pattern = tile.GetBitmap();
    int lit = 0, clear = 0;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const uint32_t entry = pattern.PaletteEntry(pattern.GetPixelIndex(row, column));
            lit += entry == 0xFF0000FFu;
            clear += entry >> 24 == 0;
        }
    EXPECT_EQ(lit, 15);
    EXPECT_EQ(clear, 49);
}

TEST(FlashCanvas, AMonochromeBrushInTheTextColourStaysVisibleOverATransparentBackground) {
    // Eight rows of the pattern are taken from a bitmap of any size.
    for (const auto& [colors_used, side] : {std::pair{0u, 8}, std::pair{2u, 8}, std::pair{2u, 16}}) {
        Records records;
        records.Add(EMR_SETBKCOLOR, {int32_t(RGB(0, 0, 255))});
        records.Add(EMR_SETTEXTCOLOR, {int32_t(RGB(0, 0, 255))});
        records.Add(EMR_SETBKMODE, {TRANSPARENT});
        ByteWriter& out = records.Begin(EMR_CREATEMONOBRUSH);
        for (const uint32_t field : {1u, 0u, 32u, 48u, 80u, uint32_t(4 * side)}) out.Write<uint32_t>(field);
        for (const int32_t field : {40, side, side}) out.Write<int32_t>(field);
        out.Write<uint16_t>(1);
        out.Write<uint16_t>(1);
        for (const uint32_t field : {0u, uint32_t(4 * side), 0u, 0u, colors_used, 0u, 0u, 0xFFFFFFu})
            out.Write<uint32_t>(field);
        // Rows of alternate bits: half the pattern is drawn in the text colour.
        for (int row = 0; row < side; ++row) out.Write<uint32_t>(0x55);
        records.End();
        records.Add(EMR_SELECTOBJECT, {1});
        records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
        Converted converted(records.Finish());
        ASSERT_EQ(converted.ShapeCount(), 1) << side;
        ASSERT_EQ(converted.movie.Images().Count(), 1) << side;
        TFlashImage& tile = converted.movie.Images().GetItem(0);
        const TBMPReader& pattern = tile.GetBitmap();
        int lit = 0;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                lit += pattern.PaletteEntry(pattern.GetPixelIndex(row, column)) == 0xFF0000FFu;
        EXPECT_EQ(tile.Width(), 8) << side;
        EXPECT_EQ(lit, 32) << colors_used << " " << side;
    }
}

TEST(FlashCanvas, PensKeepTheirWidthUnderAMappingThatMirrorsTheXAxis) {
    Records records;
    records.Map({1, 1}, {-1, 1}, {400, 0});
    records.Add(EMR_CREATEPEN, {1, PS_SOLID, 3, 0, 0});
    records.Add(EMR_SELECTOBJECT, {1});
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    records.Add(EMR_EXTCREATEPEN, {2, 0, 0, 0, 0, PS_GEOMETRIC | PS_SOLID, 4, BS_SOLID, 0, 0, 0});
    records.Add(EMR_SELECTOBJECT, {2});
    records.Add(EMR_RECTANGLE, {10, 10, 100, 80});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    for (const int shape : {0, 1}) {
        ASSERT_EQ(converted.Shape(shape).LineStyles().size(), 1u) << shape;
        EXPECT_EQ(converted.Shape(shape).LineStyles()[0]->Width, 60 + 20 * shape) << shape;
    }
}

TEST(FlashCanvas, PolylineToAndArcToDrawOnFromTheCurrentPosition) {
    Records records;
    records.Add(EMR_MOVETOEX, {10, 10});
    records.Add(EMR_POLYLINETO, {0, 0, 0, 0, 2, 50, 10, 50, 50});
    records.Add(EMR_MOVETOEX, {0, 100});
    records.Add(EMR_ARCTO, {100, 100, 200, 200, 200, 150, 150, 100});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    EXPECT_EQ(Moves(converted.Shape(0)).front(), (TPoint{10, 10}));
    EXPECT_EQ(converted.Shape(0).GetXMin(), 10);
    // The arc starts at the right end of its box; a line runs there from the left edge.
    EXPECT_EQ(Moves(converted.Shape(1)).front(), (TPoint{0, 100}));
    EXPECT_EQ(converted.Shape(1).GetXMin(), 0);
}

TEST(FlashCanvas, APolylineToOfOnePointIsALineFromTheCurrentPosition) {
    Records records;
    records.Add(EMR_MOVETOEX, {10, 10});
    records.Add(EMR_POLYLINETO, {0, 0, 0, 0, 1, 50, 60});
    records.Add(EMR_POLYLINETO16, {0, 0, 0, 0, 1, 90 | 20 << 16});
    // A polyline's single point only moves the pen.
    records.Add(EMR_POLYLINE, {0, 0, 0, 0, 1, 100, 100});
    records.Add(EMR_LINETO, {110, 100});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 3);
    EXPECT_EQ(Moves(converted.Shape(0)).front(), (TPoint{10, 10}));
    EXPECT_EQ(converted.Shape(0).GetXMax(), 50);
    EXPECT_EQ(Moves(converted.Shape(1)).front(), (TPoint{50, 60}));
    EXPECT_EQ(converted.Shape(1).GetXMax(), 90);
    EXPECT_EQ(Moves(converted.Shape(2)).front(), (TPoint{100, 100}));
}

TEST(FlashCanvas, ThirtyTwoBitBeziersAreStrokedSegmentsThatStartAtTheFirstPoint) {
    for (const auto& [points, segments] : {std::pair{7, 2}, std::pair{6, 1}, std::pair{4, 1}}) {
        Records records;
        ByteWriter& out = records.Begin(EMR_POLYBEZIER);
        for (int i = 0; i < 4; ++i) out.Write<int32_t>(0);
        out.Write<uint32_t>(uint32_t(points));
        for (int i = 0; i < points; ++i) {
            out.Write<int32_t>(10 + 40 * i);
            out.Write<int32_t>(i % 2 == 0 ? 100 : 20);
        }
        records.End();
        Converted converted(records.Finish());
        ASSERT_EQ(converted.ShapeCount(), segments) << points;
        for (int k = 0; k < segments; ++k) {
            EXPECT_TRUE(converted.Shape(k).FillStyles().empty()) << points;
            EXPECT_EQ(Moves(converted.Shape(k)).front(), (TPoint{10 + 120 * k, k == 0 ? 100 : 20})) << points;
        }
    }
}

TEST(FlashCanvas, ChordsAndAngleArcsFollowTheMappingAndNegativeSweepsTurnClockwise) {
    Records records;
    records.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    records.Add(EMR_SETWINDOWEXTEX, {200, 200});
    records.Add(EMR_SETVIEWPORTEXTEX, {100, 100});
    records.Add(EMR_CHORD, {100, 100, 300, 200, 300, 150, 100, 150});
    records.Add(EMR_MOVETOEX, {400, 400});
    // From three o'clock a quarter turn clockwise ends at six o'clock, below the centre.
    records.Add(EMR_ANGLEARC, {400, 300, 100, std::bit_cast<int32_t>(0.0f), std::bit_cast<int32_t>(-90.0f)});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    TFlashShape& chord = converted.Shape(0);
    EXPECT_EQ(chord.GetXMin(), 50);
    EXPECT_EQ(chord.GetXMax(), 150);
    EXPECT_NEAR(chord.GetYMax(), 75, 1) << "the upper half of the box, above its chord";
    TFlashShape& arc = converted.Shape(1);
    EXPECT_EQ(arc.GetXMin(), 200);
    EXPECT_NEAR(arc.GetXMax(), 250, 1);
    EXPECT_NEAR(arc.GetYMin(), 150, 1);
    EXPECT_NEAR(arc.GetYMax(), 200, 1);
}

TEST(FlashCanvas, CurvesUnderAMappingThatTurnsTheYAxisUpMeetTheirEndPoints) {
    // Logical (x, y) is device (x, 300 - y). The box's centre is at (100, 200) on the device; from three o'clock
    // to twelve o'clock the curve takes the quarter above and right of it.
    struct Case {
        uint32_t type;
        std::vector<int32_t> fields;
        TRect bounds;
    };
    const std::vector<Case> cases{
        {EMR_ARC, {0, 0, 200, 200, 200, 100, 100, 200}, {100, 100, 200, 200}},
        {EMR_PIE, {0, 0, 200, 200, 200, 100, 100, 200}, {100, 100, 200, 200}},
        {EMR_CHORD, {0, 0, 200, 200, 200, 100, 100, 200}, {100, 100, 200, 200}},
        {EMR_ROUNDRECT, {0, 0, 200, 100, 60, 60}, {0, 200, 200, 300}},
    };
    for (const Case& c : cases) {
        Records records;
        records.Map({1, 1}, {1, -1}, {0, 300});
        ByteWriter& out = records.Begin(c.type);
        for (const int32_t field : c.fields) out.Write<int32_t>(field);
        records.End();
        Converted converted(records.Finish());
        ASSERT_EQ(converted.ShapeCount(), 1) << c.type;
        TFlashShape& shape = converted.Shape(0);
        EXPECT_NEAR(shape.GetXMin(), c.bounds.Left, 2) << c.type;
        EXPECT_NEAR(shape.GetYMin(), c.bounds.Top, 2) << c.type;
        EXPECT_NEAR(shape.GetXMax(), c.bounds.Right, 2) << c.type;
        EXPECT_NEAR(shape.GetYMax(), c.bounds.Bottom, 2) << c.type;
    }
}

/// A path of a square and, from point 5, a square inside it drawn the same way round, both closed.
void NestedSquares(Records& records, int fill_mode) {
    records.Add(EMR_SETPOLYFILLMODE, {fill_mode});
    records.Add(EMR_BEGINPATH, {});
    records.Add(EMR_MOVETOEX, {10, 10});
    records.Add(EMR_POLYLINETO, {0, 0, 0, 0, 4, 200, 10, 200, 200, 10, 200, 10, 10});
    records.Add(EMR_MOVETOEX, {50, 50});
    records.Add(EMR_POLYLINETO, {0, 0, 0, 0, 4, 150, 50, 150, 150, 50, 150, 50, 50});
    records.Add(EMR_ENDPATH, {});
}

TEST(FlashCanvas, WindingPathsGiveTheirInnerLoopsFillsOfTheirOwnForFillsAndClips) {
    for (const uint32_t use : {uint32_t(EMR_FILLPATH), uint32_t(EMR_SELECTCLIPPATH)}) {
        for (const int mode : {ALTERNATE, WINDING}) {
            Records records;
            NestedSquares(records, mode);
            if (use == EMR_FILLPATH)
                records.Add(EMR_FILLPATH, {0, 0, 0, 0});
            else
                records.Add(EMR_SELECTCLIPPATH, {RGN_COPY});
            Converted converted(records.Finish());
            ASSERT_GE(converted.ShapeCount(), 1);
            TFlashShape& path = converted.Shape(0);
            const size_t fills = mode == WINDING ? 2 : 1;
            EXPECT_EQ(path.FillStyles().size(), fills) << use << " " << mode;
            uint16_t highest = 0;
            for (const auto& record : path.Records())
                if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->FillStyle1)
                    highest = std::max(highest, *change->FillStyle1);
            EXPECT_EQ(highest, fills) << "every index that a subpath carries has its style";
        }
    }
}

/// The clip layers that a sprite holds, in the order they are placed, and those within them.
void CollectClipLayers(TFlashSprite& sprite, std::vector<TFSpriteCanvas*>& layers) {
    for (TFlashPlaceObject* placement : Placements(sprite)) {
        auto* canvas = dynamic_cast<TFSpriteCanvas*>(placement->Character());
        if (canvas == nullptr) continue;
        if (canvas->CanvasKind == TFSpriteCanvas::skClipLayer) layers.push_back(canvas);
        CollectClipLayers(*canvas, layers);
    }
}

std::vector<TFSpriteCanvas*> ClipLayers(Converted& converted) {
    std::vector<TFSpriteCanvas*> layers;
    CollectClipLayers(converted.movie.Sprites().GetItem(0), layers);
    return layers;
}

/// A clip of a checkerboard of single pixels over the rows given.
void CheckerboardClip(Records& records, int top, int bottom) {
    std::vector<TRect> cells;
    for (int y = top; y < bottom; ++y)
        for (int x = 1 - y % 2; x < 400; x += 2) cells.push_back({x, y, x + 1, y + 1});
    ByteWriter& out = records.Begin(EMR_EXTSELECTCLIPRGN);
    for (const uint32_t field : {uint32_t(32 + 16 * cells.size()), uint32_t(RGN_COPY), 32u, 1u, uint32_t(cells.size()),
                                 uint32_t(16 * cells.size()), 0u, uint32_t(top), 400u, uint32_t(bottom)})
        out.Write<uint32_t>(field);
    for (const TRect& cell : cells)
        for (const int value : {cell.Left, cell.Top, cell.Right, cell.Bottom}) out.Write<int32_t>(value);
    records.End();
}

TEST(FlashCanvas, ClipsCostOnlyWhatIsDrawnUnderThem) {
    // Clips that change again before anything is drawn make no layers.
    Records records;
    for (int i = 0; i < 1000; ++i) {
        records.Add(EMR_INTERSECTCLIPRECT, {10, 10, 100 + i % 50, 100});
        records.Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
    }
    records.Add(EMR_INTERSECTCLIPRECT, {10, 10, 100, 100});
    records.Add(EMR_RECTANGLE, {0, 0, 200, 200});
    // Masks hold so many pieces in all; a clip beyond them is cut to its bounds.
    CheckerboardClip(records, 0, 200);
    records.Add(EMR_RECTANGLE, {0, 0, 400, 300});
    CheckerboardClip(records, 100, 300);
    records.Add(EMR_RECTANGLE, {0, 0, 400, 300});
    Converted converted(records.Finish());
    const std::vector<TFSpriteCanvas*> layers = ClipLayers(converted);
    ASSERT_EQ(layers.size(), 3u);
    std::vector<size_t> pieces;
    for (TFSpriteCanvas* layer : layers) {
        auto& mask = static_cast<TFlashSprite&>(*Placements(*layer).front()->Character());
        pieces.push_back(Moves(static_cast<TFlashShape&>(*Placements(mask).front()->Character())).size());
    }
    EXPECT_EQ(pieces, (std::vector<size_t>{1, 40000, 1}));
}

TEST(FlashCanvas, StrokingAndFillingTheSamePathUseCopiesOfIt) {
    Records records;
    NestedSquares(records, ALTERNATE);
    records.Add(EMR_FILLPATH, {0, 0, 0, 0});
    records.Add(EMR_STROKEANDFILLPATH, {0, 0, 0, 0});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    EXPECT_EQ(converted.Shape(0).Records().size(), converted.Shape(1).Records().size());
    EXPECT_TRUE(converted.Shape(0).LineStyles().empty());
    EXPECT_EQ(converted.Shape(1).LineStyles().size(), 1u);
    EXPECT_EQ(converted.Shape(1).FillStyles().size(), 1u);
}

TEST(FlashCanvas, SmallTextsReadTheirCharactersWhereTheFlagsPutThem) {
    struct Case {
        uint32_t options;
        bool eight_bit;
    };
    for (const Case& c : {Case{0x200, true}, Case{0x300, true}, Case{0x100, false}, Case{0, false}}) {
        Records records;
        ByteWriter& out = records.Begin(EMR_SMALLTEXTOUT);
        for (const int32_t field : {20, 40, 3}) out.Write<int32_t>(field);
        out.Write<uint32_t>(c.options);
        out.Write<uint32_t>(1);
        out.Write<float>(0);
        out.Write<float>(0);
        if ((c.options & 0x100) == 0)
            for (int i = 0; i < 4; ++i) out.Write<int32_t>(0);
        for (const char16_t ch : std::u16string(u"Abé")) {
            if (c.eight_bit)
                out.Write<uint8_t>(ch == u'é' ? 0xE9 : uint8_t(ch));
            else
                out.Write<uint16_t>(ch);
        }
        while (out.Data().size() % 4 != 0) out.Write<uint8_t>(0);
        records.End();
        Converted converted(records.Finish());
        ASSERT_EQ(converted.movie.Texts().Count(), 1u) << c.options;
        EXPECT_EQ(converted.movie.Texts().GetItem(0).WideText(), u"Abé") << c.options;
    }
}

/// The header of a 2 by 2 picture, 24-bit unless told, whose rows follow bottom row first.
void WritePicture(ByteWriter& out, uint32_t compression, uint32_t size_image, uint16_t bit_count = 24) {
    for (const int32_t field : {40, 2, 2}) out.Write<int32_t>(field);
    out.Write<uint16_t>(1);
    out.Write<uint16_t>(bit_count);
    out.Write<uint32_t>(compression);
    out.Write<uint32_t>(size_image);
    for (int i = 0; i < 4; ++i) out.Write<int32_t>(0);
}

/// Begins a transfer, copying unless another operation is given, of a 2 by 2 picture to the 40 by 40 square at
/// (10, 20): a picture header of `header` bytes at offset 80, then `bits` bytes of pixels.
ByteWriter& BeginTransfer(Records& records, uint32_t header, uint32_t bits, uint32_t rop = 0x00CC0020u) {
    ByteWriter& out = records.Begin(EMR_STRETCHDIBITS);
    for (const int32_t field : {0, 0, 0, 0, 10, 20, 0, 0, 2, 2}) out.Write<int32_t>(field);
    for (const uint32_t field : {80u, header, 80u + header, bits, 0u, rop}) out.Write<uint32_t>(field);
    out.Write<int32_t>(40);
    out.Write<int32_t>(40);
    return out;
}

TEST(FlashCanvas, TransfersTakeNoMorePixelsThanTheRecordHolds) {
    Records records;
    ByteWriter& out = BeginTransfer(records, 40, 8);
    // The header claims a million bytes of pixels; the record holds one row of them.
    WritePicture(out, 0, 1'000'000);
    for (const uint8_t byte : {0, 0, 255, 0, 255, 0, 0, 0}) out.Write<uint8_t>(byte);
    records.End();
    Converted converted(records.Finish());
    ASSERT_EQ(converted.movie.Images().Count(), 1u);
    TFlashImage& image = converted.movie.Images().GetItem(0);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.GetBitmap().GetPixelColor(0, 0), (TBGR{0, 0, 255}));
    EXPECT_EQ(image.GetBitmap().GetPixelColor(1, 0), (TBGR{0, 0, 0})) << "the missing row stays black";
    EXPECT_EQ(converted.Shape(0).GetXMin(), 10);
    EXPECT_EQ(converted.Shape(0).GetXMax(), 50);
}

TEST(FlashCanvas, AnInvertingTransferShowsItsPictureInvertedOnceWithOrWithoutTheReferenceDevice) {
    for (const uint8_t options : {uint8_t{0}, uint8_t{TFlashCanvas::coRasterFallback}}) {
        Records records;
        ByteWriter& out = BeginTransfer(records, 40, 16, 0x00330008u);
        WritePicture(out, 0, 16);
        // Rows from the bottom: red and black, then green and white.
        for (const uint8_t byte : {0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0}) out.Write<uint8_t>(byte);
        records.End();
        Converted converted(records.Finish(), options);
        ASSERT_EQ(converted.ShapeCount(), 1);
        TFlashShape& shape = converted.Shape(0);
        const auto& fill = static_cast<const swf::TSWFImageFill&>(*shape.FillStyles().at(0));
        TBMPReader& picture = converted.movie.Images().GetImage(fill.ImageId)->GetBitmap();
        // The picture has the square's pixels, or its own stretched over them.
        const auto color = [&](TPoint at) {
            const int x = (at.X - 10) * picture.Width() / 40, y = (at.Y - 20) * picture.RowCount() / 40;
            const TBGR pixel = picture.GetPixelColor(picture.RowFromTop(y), x);
            return TColor(RGB(pixel.Red, pixel.Green, pixel.Blue));
        };
        EXPECT_EQ(color({15, 55}), TColor(0xFFFF00)) << "red inverted; options " << +options;
        EXPECT_EQ(color({45, 55}), TColor(0xFFFFFF)) << "black inverted; options " << +options;
        EXPECT_EQ(color({45, 25}), TColor(0)) << "white inverted; options " << +options;
    }
}

TEST(FlashCanvas, ACopyingTransferOfA32BitPictureLeavesItOpaque) {
    // The fourth bytes of the pixels are no opacity to a transfer that copies colours, whatever they hold.
    Records records;
    ByteWriter& out = BeginTransfer(records, 40, 16);
    WritePicture(out, 0, 0, 32);
    for (const uint32_t pixel : {0x00FF0000u, 0x4000FF00u, 0x800000FFu, 0x00FFFFFFu}) out.Write<uint32_t>(pixel);
    records.End();
    Converted converted(records.Finish());
    ASSERT_EQ(converted.movie.Images().Count(), 1u);
    TBMPReader& picture = converted.movie.Images().GetItem(0).GetBitmap();
    ASSERT_EQ(picture.BitCount(), 32);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(picture.ScanLine(row)[4 * column + 3], 255) << row << " " << column;
    EXPECT_EQ(picture.GetPixelColor(picture.RowFromTop(1), 1), (TBGR{0, 255, 0}));
}

TEST(FlashCanvas, RunLengthPicturesOfTransfersAreDecoded) {
    Records records;
    ByteWriter& out = BeginTransfer(records, 48, 8);
    for (const int32_t field : {40, 2, 2}) out.Write<int32_t>(field);
    out.Write<uint16_t>(1);
    out.Write<uint16_t>(8);
    for (const int32_t field : {1, 8, 0, 0, 2, 0}) out.Write<int32_t>(field);
    out.Write<uint32_t>(0x0000FF);  // blue
    out.Write<uint32_t>(0xFF0000);  // red
    // The bottom row runs in red, the top in blue.
    for (const uint8_t byte : {2, 1, 0, 0, 2, 0, 0, 1}) out.Write<uint8_t>(byte);
    records.End();
    Converted converted(records.Finish());
    ASSERT_EQ(converted.movie.Images().Count(), 1u);
    TBMPReader& picture = converted.movie.Images().GetItem(0).GetBitmap();
    EXPECT_EQ(picture.GetPixelColor(picture.RowFromTop(1), 0), (TBGR{0, 0, 255}));
    EXPECT_EQ(picture.GetPixelColor(picture.RowFromTop(0), 1), (TBGR{255, 0, 0}));
}

TEST(FlashCanvas, MirroredTransfersAreFlippedInPlace) {
    // Widths and heights that run backwards from the destination point flip the picture within its rectangle,
    // also when the fallback is allowed but the record's own picture is drawn.
    for (const uint8_t options : {0, int(TFlashCanvas::coRasterFallback)})
        for (const bool vertical : {false, true}) {
            Records records;
            ByteWriter& out = records.Begin(EMR_STRETCHDIBITS);
            const int32_t x = vertical ? 10 : 50, y = vertical ? 50 : 10, cx = vertical ? 40 : -40,
                          cy = vertical ? -40 : 40;
            for (const int32_t field : {0, 0, 0, 0, x, y, 0, 0, 2, 2}) out.Write<int32_t>(field);
            for (const uint32_t field : {80u, 40u, 120u, 12u, 0u, 0x00CC0020u}) out.Write<uint32_t>(field);
            out.Write<int32_t>(cx);
            out.Write<int32_t>(cy);
            WritePicture(out, 0, 0);
            for (int i = 0; i < 12; ++i) out.Write<uint8_t>(0x80);
            records.End();
            Converted converted(records.Finish(), options);
            ASSERT_EQ(converted.ShapeCount(), 1) << vertical;
            TFlashShape& shape = converted.Shape(0);
            auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
            const auto& matrix = Placements(*top)[0]->Tag().GetMatrix();
            const auto& rec = matrix.GetRec();
            const double scale = vertical ? matrix.GetScaleY() : matrix.GetScaleX();
            const int low = vertical ? shape.GetYMin() : shape.GetXMin(),
                      high = vertical ? shape.GetYMax() : shape.GetXMax();
            const double move = (vertical ? rec.TranslateY : rec.TranslateX) / 20.0;
            EXPECT_NEAR(scale, -1, 0.01) << vertical;
            const double a = move + scale * low, b = move + scale * high;
            EXPECT_EQ(std::min(a, b), 10) << "the flipped picture stays where the record puts it, " << vertical;
            EXPECT_EQ(std::max(a, b), 50) << vertical;
        }
}

/// A masked transfer of a 2 by 2 picture to (100, 100), whose mask lets its top row through.
void MaskedTransfer(Records& records) {
    ByteWriter& mask = records.Begin(EMR_MASKBLT);
    for (const int32_t field : {0, 0, 0, 0, 100, 100, 2, 2, int32_t(0x00CC0020), 0, 0, 1 << 16, 0, 0, 1 << 16, 0, 0})
        mask.Write<int32_t>(field);
    // Source header and pixels, then a one-bit mask whose top row lets everything through.
    mask.Write<uint32_t>(0);
    mask.Write<uint32_t>(0);
    for (const uint32_t field : {128u, 40u, 168u, 16u}) mask.Write<uint32_t>(field);
    mask.Write<int32_t>(0);
    mask.Write<int32_t>(0);
    mask.Write<uint32_t>(0);
    for (const uint32_t field : {184u, 48u, 232u, 8u}) mask.Write<uint32_t>(field);
    WritePicture(mask, 0, 16);
    for (int i = 0; i < 16; ++i) mask.Write<uint8_t>(0x80);
    for (const int32_t field : {40, 2, -2}) mask.Write<int32_t>(field);
    mask.Write<uint16_t>(1);
    mask.Write<uint16_t>(1);
    for (int i = 0; i < 6; ++i) mask.Write<int32_t>(0);
    mask.Write<uint32_t>(0);
    mask.Write<uint32_t>(0xFFFFFF);
    mask.Write<uint32_t>(0);
    mask.Write<uint32_t>(0xFFFFFFFF);
    records.End();
}

TEST(FlashCanvas, MaskedTransfersAreMappedAndRegionsFillInTheirBrush) {
    Records records;
    records.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    records.Add(EMR_SETWINDOWEXTEX, {2, 2});
    records.Add(EMR_SETVIEWPORTEXTEX, {1, 1});
    records.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(RGB(0, 128, 0)), 0});
    ByteWriter& fill = records.Begin(EMR_FILLRGN);
    for (const int32_t field : {10, 10, 30, 30, 48, 1}) fill.Write<int32_t>(field);
    for (const int32_t field : {32, 1, 1, 16, 10, 10, 30, 30, 10, 10, 30, 30}) fill.Write<int32_t>(field);
    records.End();
    MaskedTransfer(records);
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    TFlashImage& region = converted.movie.Images().GetItem(0);
    bool green = false;
    for (int i = 0; i < region.ColorCount(); ++i) green |= (region.GetBitmap().PaletteEntry(i) & 0xFFFFFF) == 0x008000;
    EXPECT_TRUE(green) << "the record's brush, not the background";
    // The region's rectangle is logical: two units to the pixel.
    EXPECT_EQ(converted.Shape(0).GetXMin(), 5);
    EXPECT_EQ(converted.Shape(0).GetXMax(), 15);
    EXPECT_EQ(converted.Shape(1).GetXMin(), 50) << "the destination is mapped";
    EXPECT_EQ(converted.Shape(1).GetXMax(), 51);
    TBMPReader& masked = converted.movie.Images().GetItem(1).GetBitmap();
    EXPECT_EQ(masked.ScanLine(masked.RowFromTop(0))[3], 255);
    EXPECT_EQ(masked.ScanLine(masked.RowFromTop(1))[3], 0);
}

TEST(FlashCanvas, MaskedTransfersTurnWithTheWorldTransform) {
    Records records;
    ByteWriter& transform = records.Begin(EMR_SETWORLDTRANSFORM);
    const float angle = float(30 * std::numbers::pi / 180);
    for (const float field : {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0.0f, 0.0f})
        transform.Write<float>(field);
    records.End();
    MaskedTransfer(records);
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 1);
    auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
    ASSERT_NE(top, nullptr);
    TFlashPlaceObject& placement = *Placements(*top).back();
    const swf::TSWFMatrix& matrix = placement.Tag().GetMatrix();
    // The picture's top left corner goes where the world transform turns (100, 100), and its edges turn with it.
    EXPECT_NEAR(matrix.GetRec().TranslateX / 20.0, 100 * (std::cos(angle) - std::sin(angle)), 0.1);
    EXPECT_NEAR(matrix.GetRec().TranslateY / 20.0, 100 * (std::sin(angle) + std::cos(angle)), 0.1);
    EXPECT_NEAR(matrix.GetScaleX(), std::cos(angle), 0.01);
    EXPECT_NEAR(std::abs(matrix.GetSkewX()), 0.5, 0.01);
    EXPECT_NEAR(std::abs(matrix.GetSkewY()), 0.5, 0.01);
}

TEST(FlashCanvas, RegionsTurnWithTheWorldTransform) {
    // A quarter turn and 100 pixels across: the region's rectangle of 20 by 10 units stands 10 wide and 20 high.
    Records records;
    ByteWriter& transform = records.Begin(EMR_SETWORLDTRANSFORM);
    for (const float field : {0.0f, 1.0f, -1.0f, 0.0f, 100.0f, 0.0f}) transform.Write<float>(field);
    records.End();
    records.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(RGB(0, 128, 0)), 0});
    ByteWriter& fill = records.Begin(EMR_FILLRGN);
    for (const int32_t field : {0, 0, 0, 0, 48, 1}) fill.Write<int32_t>(field);
    for (const int32_t field : {32, 1, 1, 16, 10, 10, 30, 20, 10, 10, 30, 20}) fill.Write<int32_t>(field);
    records.End();
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 1);
    TFlashShape& region = converted.Shape(0);
    EXPECT_EQ(SolidColor(region), 0xFF008000u);
    EXPECT_EQ((TRect{region.GetXMin(), region.GetYMin(), region.GetXMax(), region.GetYMax()}), (TRect{80, 10, 90, 30}));
}

TEST(FlashCanvas, RegionsFilledWithAHatchedBrushShowTheHatch) {
    // Two rectangles of a region, two units to the pixel, in a blue cross-hatch over a yellow background.
    Records records;
    records.Map({200, 200}, {100, 100});
    records.Add(EMR_SETBKCOLOR, {int32_t(RGB(255, 255, 0))});
    records.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(RGB(0, 0, 255)), HS_CROSS});
    ByteWriter& fill = records.Begin(EMR_FILLRGN);
    for (const int32_t field : {0, 0, 0, 0, 64, 1}) fill.Write<int32_t>(field);
    for (const int32_t field : {32, 1, 2, 32, 10, 10, 70, 50, 10, 10, 70, 30, 30, 30, 50, 50})
        fill.Write<int32_t>(field);
    records.End();
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 1);
    TFlashShape& region = converted.Shape(0);
    EXPECT_EQ((TRect{region.GetXMin(), region.GetYMin(), region.GetXMax(), region.GetYMax()}), (TRect{5, 5, 35, 25}));
    ASSERT_EQ(region.FillStyles().size(), 1u);
    const auto& tiled = static_cast<const swf::TSWFImageFill&>(*region.FillStyles()[0]);
    EXPECT_EQ(tiled.FillType, swf::kTileBitmapFill);
    const TBMPReader& pattern = converted.movie.Images().GetImage(tiled.ImageId)->GetBitmap();
    int blue = 0, yellow = 0;
    for (int row = 0; row < pattern.RowCount(); ++row)
        for (int column = 0; column < pattern.Width(); ++column) {
            blue += pattern.GetPixelColor(row, column) == TBGR{255, 0, 0};
            yellow += pattern.GetPixelColor(row, column) == TBGR{0, 255, 255};
        }
    EXPECT_EQ(blue, 15) << "a cross of one row and one column";
    EXPECT_EQ(yellow, 49) << "over the background";
}

TEST(FlashCanvas, RegionsFilledWithAHollowBrushShowNothing) {
    struct Case {
        const char* what;
        uint32_t brush;
        int shapes;
    };
    const Case cases[] = {
        {"a stock black brush", 0x80000004, 1},
        {"the stock hollow brush", 0x80000005, 0},
        {"a hollow brush of the table", 1, 0},
    };
    for (const Case& c : cases) {
        Records records;
        records.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_NULL, 0, 0});
        ByteWriter& fill = records.Begin(EMR_FILLRGN);
        for (const int32_t field : {10, 10, 30, 30, 48, int32_t(c.brush)}) fill.Write<int32_t>(field);
        for (const int32_t field : {32, 1, 1, 16, 10, 10, 30, 30, 10, 10, 30, 30}) fill.Write<int32_t>(field);
        records.End();
        Converted converted(records.Finish());
        EXPECT_EQ(converted.ShapeCount(), c.shapes) << c.what;
    }
}

/// DejaVu Sans, 20 logical units to the em, turned by `escapement` tenths of a degree.
void SelectFont(Records& records, int escapement = 0, int height = -20, int width = 0) {
    ByteWriter& out = records.Begin(EMR_EXTCREATEFONTINDIRECTW);
    for (const int32_t field : {1, height, width, escapement, escapement, 400}) out.Write<int32_t>(field);
    for (int i = 0; i < 8; ++i) out.Write<uint8_t>(i == 5 ? 4 : 0);
    const std::u16string face = u"DejaVu Sans";
    for (int i = 0; i < 32; ++i) out.Write<uint16_t>(i < int(face.size()) ? face[i] : 0);
    records.End();
    records.Add(EMR_SELECTOBJECT, {1});
}

/// Text at (100, 50), with the options and the advances given.
void TextOut(Records& records, std::u16string_view text, uint32_t options = 0, std::vector<int32_t> advances = {}) {
    ByteWriter& out = records.Begin(EMR_EXTTEXTOUTW);
    for (const int32_t field : {100, 40, 300, 80, 1}) out.Write<int32_t>(field);
    out.Write<float>(1);
    out.Write<float>(1);
    const uint32_t text_at = 76, dx_at = text_at + uint32_t((text.size() * 2 + 3) / 4 * 4);
    for (const int32_t field : {100, 50, int32_t(text.size()), int32_t(text_at), int32_t(options), 90, 45, 250, 75,
                                int32_t(advances.empty() ? 0 : dx_at)})
        out.Write<int32_t>(field);
    for (const char16_t c : text) out.Write<uint16_t>(c);
    while (out.Data().size() % 4 != 0) out.Write<uint8_t>(0);
    for (const int32_t advance : advances) out.Write<int32_t>(advance);
    records.End();
}

TEST(FlashCanvas, TextsAreSpritesAtTheReferencePointHoldingOneTextOrOnePerCharacter) {
    struct Case {
        const char* what;
        uint32_t align;
        int escapement;
        uint32_t options;
        std::vector<int32_t> advances;
        size_t texts;
    };
    const std::vector<Case> cases{
        {"top left", 0, 0, 0, {}, 1}, {"on the baseline", 24, 0, 0, {}, 1},
        {"centred", 6, 0, 0, {}, 1},  {"spread out", 0, 0, 0, {40, 40, 40}, 3},
        {"turned", 0, 900, 0, {}, 1}, {"clipped", 0, 0, 4, {}, 1},
    };
    for (const Case& c : cases) {
        Records records;
        SelectFont(records, c.escapement);
        records.Add(EMR_SETBKMODE, {TRANSPARENT});
        records.Add(EMR_SETTEXTALIGN, {int32_t(c.align)});
        TextOut(records, u"abc", c.options, c.advances);
        Converted converted(records.Finish());
        ASSERT_EQ(converted.movie.Texts().Count(), c.texts) << c.what;
        TFlashCanvas& canvas = converted.movie.GetCanvas();
        const TTextMetrics& metrics = canvas.CurrentMetrics();
        TFlashFont& font = converted.movie.Fonts().GetItem(0);
        EXPECT_EQ(font.Name, "DejaVu Sans");
        EXPECT_FALSE(font.Device);
        // The sprite canvas of the conversion holds one sprite, placed at the reference point.
        auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
        ASSERT_NE(top, nullptr);
        const std::vector<TFlashPlaceObject*> outer = Placements(*top);
        ASSERT_EQ(outer.size(), 1u) << c.what;
        EXPECT_EQ(Translation(*outer[0]), (TPoint{100, 50})) << c.what;
        auto& sprite = static_cast<TFlashSprite&>(*outer[0]->Character());
        std::vector<TFlashPlaceObject*> inner = Placements(sprite);
        if (c.escapement != 0 || c.options != 0) {
            // The outer sprite turns or clips the inner one, which stands at depth 5.
            ASSERT_EQ(inner.back()->GetDepth(), 5) << c.what;
            if (c.options == 4) {
                EXPECT_EQ(inner.front()->Tag().ClipDepth.value_or(0), 5);
            }
            if (c.escapement != 0) {
                EXPECT_NEAR(inner.back()->Tag().GetMatrix().GetSkewX(), 1, 0.01);
            }
            inner = Placements(static_cast<TFlashSprite&>(*inner.back()->Character()));
        }
        ASSERT_EQ(inner.size(), c.texts) << c.what;
        const int width = font.GetTextExtentW(u"abc").Width / 20;
        const int x = c.align == 6 ? -(width / 2) : 0;
        // The text stands at the alignment offsets, its baseline where the reference device puts it.
        const int y = c.align == 24 ? -metrics.Ascent : 0;
        EXPECT_EQ(Translation(*inner[0]), (TPoint{x, y})) << c.what;
        if (c.texts == 3) {
            EXPECT_EQ(Translation(*inner[2]), (TPoint{80, y}));
        }
    }
}

TEST(FlashCanvas, TextKeepsItsSizeUnderAMappingThatTurnsTheYAxisUp) {
    Records records;
    records.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    records.Add(EMR_SETWINDOWEXTEX, {1, 1});
    records.Add(EMR_SETVIEWPORTEXTEX, {1, -1});
    records.Add(EMR_SETVIEWPORTORGEX, {0, 300});
    SelectFont(records);
    TextOut(records, u"Up");
    Converted converted(records.Finish());
    EXPECT_EQ(converted.movie.GetCanvas().CurrentLogFont().Height, -20);
    ASSERT_EQ(converted.movie.Texts().Count(), 1u);
    converted.movie.MakeStream();
}

TEST(FlashCanvas, AFontsWidthIsMappedLikeItsHeight) {
    // Ten logical units to the pixel: a font 200 units high and 10 times its average width wide is not stretched.
    const TInstalledFont measured(TLogFont{.Height = -20, .FaceName = "DejaVu Sans"});
    Records records;
    records.Map({10, 10}, {1, 1});
    SelectFont(records, 0, -200, 10 * measured.Advance(u'x'));
    TextOut(records, u"Wide");
    Converted converted(records.Finish());
    EXPECT_EQ(converted.movie.GetCanvas().CurrentLogFont().Height, -20);
    EXPECT_NEAR(converted.movie.GetCanvas().TextScale(), 1, 0.01);
}

TEST(FlashCanvas, SizesAreTheirScaledLengthsWhereverTheOriginFalls) {
    // 1.96 pixels to the unit: a font 10 units high and 5 wide is 19.6 by 9.8 pixels, drawn 20 by 10, and a circle
    // of radius 10 is 39.2 across, drawn 40, whether the origin of the window puts their ends near the middle of two
    // pixels or not.
    for (const int origin : {0, 15, 7, -3, 26}) {
        Records records;
        records.Map({100, 100}, {196, 196});
        records.Add(EMR_SETWINDOWORGEX, {origin, origin});
        records.Add(EMR_SETBKMODE, {TRANSPARENT});
        SelectFont(records, 0, -10, 5);
        TextOut(records, u"Size");
        records.Add(EMR_MOVETOEX, {origin + 60, origin + 50});
        records.Add(EMR_ANGLEARC, {origin + 50, origin + 50, 10, 0, std::bit_cast<int32_t>(360.0f)});
        Converted converted(records.Finish());
        EXPECT_EQ(converted.movie.GetCanvas().CurrentLogFont().Height, -20) << origin;
        EXPECT_EQ(converted.movie.GetCanvas().CurrentLogFont().Width, 10) << origin;
        ASSERT_EQ(converted.ShapeCount(), 1) << origin;
        EXPECT_EQ(converted.Shape(0).GetXMax() - converted.Shape(0).GetXMin(), 40) << origin;
    }
}

TEST(FlashCanvas, TextTallerThanAStaticTextHoldsIsDrawnSmallerAndEnlargedIntoPlace) {
    // A drawing fitted to ten times its size: the text 110 pixels high in the drawing is 1100 on the stage.
    struct Case {
        const char* what;
        std::vector<int32_t> advances;
        std::vector<int> lefts;
    };
    const std::vector<Case> cases{
        {"whole", {}, {0}},
        {"spread out", {60, 60, 60}, {0, 600, 1200}},
    };
    for (const Case& c : cases) {
        Records records;
        SelectFont(records, 0, -110);
        records.Add(EMR_SETBKMODE, {TRANSPARENT});
        TextOut(records, u"Big", 0, c.advances);
        const TMetafile metafile = records.Finish();
        TFlashMovie movie(0, 0, 4000, 3000, 12, swf::scPix);
        movie.GetCanvas().DrawMetafile({0, 0, 4000, 3000}, metafile, true);
        ASSERT_EQ(movie.GetCanvas().CurrentLogFont().Height, -1100) << c.what;
        ASSERT_EQ(movie.Texts().Count(), c.lefts.size()) << c.what;
        auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(movie.Sprites().GetItem(0))[0]->Character());
        ASSERT_NE(top, nullptr);
        TFlashPlaceObject& outer = *Placements(*top).back();
        EXPECT_EQ(Translation(outer), (TPoint{1000, 500})) << c.what;
        const std::vector<TFlashPlaceObject*> texts = Placements(static_cast<TFlashSprite&>(*outer.Character()));
        ASSERT_EQ(texts.size(), c.lefts.size()) << c.what;
        for (size_t i = 0; i < texts.size(); ++i) {
            auto& text = dynamic_cast<TFlashText&>(*texts[i]->Character());
            const swf::TSWFMatrix& matrix = texts[i]->Tag().GetMatrix();
            EXPECT_LE(text.GetTextHeight(), 1000) << c.what;
            EXPECT_NEAR(text.GetTextHeight() * matrix.GetScaleX(), 1100, 1) << c.what;
            EXPECT_NEAR(text.GetTextHeight() * matrix.GetScaleY(), 1100, 1) << c.what;
            EXPECT_EQ(Translation(*texts[i]), (TPoint{c.lefts[i], 0})) << c.what;
        }
        EXPECT_NO_THROW(movie.MakeStream()) << c.what;
    }
}

TEST(FlashCanvas, GlyphIndexesGoThroughTheFacesCharacterMapOrStandForCharactersTwentyNineAbove) {
    // Of DejaVu Sans: 36 draws "A" and 1344 "\u05E9"; to 0, the missing glyph, no character maps.
    const std::u16string glyphs{u"\x24\u0540\x00", 3};
    Records records;
    SelectFont(records);
    TextOut(records, glyphs, 0x10);
    // The same glyphs in a small text record of 16-bit values and no rectangle.
    ByteWriter& out = records.Begin(EMR_SMALLTEXTOUT);
    for (const int32_t field : {20, 40, int32_t(glyphs.size())}) out.Write<int32_t>(field);
    out.Write<uint32_t>(0x110);
    out.Write<uint32_t>(1);
    out.Write<float>(0);
    out.Write<float>(0);
    for (const char16_t glyph : glyphs) out.Write<uint16_t>(glyph);
    while (out.Data().size() % 4 != 0) out.Write<uint8_t>(0);
    records.End();
    Converted converted(records.Finish());
    // Both records draw the same characters, which the movie holds once.
    ASSERT_EQ(converted.movie.Texts().Count(), 1u);
    EXPECT_EQ(converted.movie.Texts().GetItem(0).WideText(), u"A\u05E9\x1D");
}

/// A block transfer of a `width` by 1, 24-bit picture of red pixels to (10, 10, 50, 30), or of no picture.
void Transfer(Records& records, uint32_t rop, int width) {
    ByteWriter& out = records.Begin(EMR_BITBLT);
    for (const int32_t field : {10, 10, 50, 30, 10, 10, 40, 20, int32_t(rop), 0, 0}) out.Write<int32_t>(field);
    for (const float field : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) out.Write<float>(field);
    const uint32_t row = uint32_t((width * 3 + 3) / 4 * 4);
    for (const uint32_t field :
         {uint32_t(RGB(0, 0, 255)), 0u, width ? 100u : 0u, width ? 40u : 0u, width ? 140u : 0u, width ? row : 0u})
        out.Write<uint32_t>(field);
    if (width > 0) {
        for (const int32_t field : {40, width, 1}) out.Write<int32_t>(field);
        out.Write<uint16_t>(1);
        out.Write<uint16_t>(24);
        for (int i = 0; i < 6; ++i) out.Write<int32_t>(0);
        for (uint32_t i = 0; i < row; ++i) out.Write<uint8_t>(i % 3 == 2 && i < uint32_t(width * 3) ? 255 : 0);
    }
    records.End();
}

TEST(FlashCanvas, BlockTransfersBecomeRectanglesBlendedAsTheirOperations) {
    struct Case {
        const char* what;
        uint32_t rop;
        int width;
        uint8_t options;
        bool image;
        uint32_t color;
        uint8_t blend;
    };
    const Case cases[] = {
        {"a copy of a picture", 0x00CC0020, 4, TFlashCanvas::coRasterFallback, true, 0, 0},
        {"a copy of one pixel", 0x00CC0020, 1, TFlashCanvas::coRasterFallback, false, 0xFF0000FF, 0},
        {"an and", 0x008800C6, 4, 0, true, 0, 6},
        // What the platform drew stands in for an operation on what lies below.
        {"an and drawn by the platform", 0x008800C6, 4, TFlashCanvas::coRasterFallback, true, 0, 0},
        {"a pattern copy", 0x00F00021, 0, TFlashCanvas::coRasterFallback, false, 0xFFFFFFFF, 0},
        {"an inversion", 0x00550009, 0, 0, false, 0xFFFF0000, 10},
        {"blackness", 0x00000042, 0, TFlashCanvas::coRasterFallback, false, 0xFF000000, 0},
    };
    for (const Case& c : cases) {
        Records records;
        Transfer(records, c.rop, c.width);
        Converted converted(records.Finish(), c.options);
        ASSERT_EQ(converted.ShapeCount(), 1) << c.what;
        TFlashShape& shape = converted.Shape(0);
        EXPECT_EQ(shape.GetXMin(), 10) << c.what;
        EXPECT_EQ(shape.GetYMax(), 30) << c.what;
        ASSERT_EQ(shape.FillStyles().size(), 1u) << c.what;
        EXPECT_EQ(shape.FillStyles()[0]->FillType == swf::kClipBitmapFill, c.image) << c.what;
        if (!c.image) {
            EXPECT_EQ(SolidColor(shape), c.color) << c.what;
        }
        auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
        EXPECT_EQ(Placements(*top)[0]->BlendMode(), c.blend) << c.what;
    }
}

TEST(FlashCanvas, ATransferCoveredByALaterOneDoesNotKeepAFittedDrawingFromScaling) {
    Records records;
    Transfer(records, 0x00660046, 0);  // source invert, which needs the picture
    Transfer(records, 0x00F00021, 0);  // a pattern copy of the same rectangle over it
    const TMetafile metafile = records.Finish();
    TFlashMovie movie(0, 0, 800, 600, 12, swf::scPix);
    movie.GetCanvas().DrawMetafile({0, 0, 800, 600}, metafile, true);
    // The drawing fills the rectangle: the pattern copy's 40 pixels become 80.
    ASSERT_EQ(movie.Shapes().Count(), 1);
    EXPECT_EQ(movie.Shapes().GetItem(0).GetWidth(false), 80);
}

TEST(FlashCanvas, DamagedMetafilesConvertWithoutFailing) {
    Records records;
    records.Add(EMR_SELECTOBJECT, {5000});
    records.Add(EMR_DELETEOBJECT, {-5});
    records.Add(EMR_CREATEPEN, {70000, 0, 1, 1, 0});
    records.Add(EMR_POLYPOLYGON16, {0, 0, 0, 0, 3, 4, 100, 100, 100});
    records.Add(EMR_POLYLINE, {0, 0, 0, 0, 0x7FFFFFFF});
    records.Add(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1000, 76, 0, 0, 0, 0, 0, 0});
    records.Add(EMR_ANGLEARC, {0, 0, -1, 0x7F800000, 0x7F800000});
    records.Add(EMR_EXTSELECTCLIPRGN, {1000, RGN_COPY});
    Converted converted(records.Finish());
    EXPECT_LE(converted.ShapeCount(), 1);
}

/// A fuzzer's seed drawn into a movie of the fuzzer's small stage, the movie made.
std::unique_ptr<TFlashMovie> SeedMovie(const char* seed) {
    TMetafile metafile;
    metafile.LoadFromFile(test::SourceFolder() / "fuzz/seeds/movie_canvas" / seed);
    auto movie = std::make_unique<TFlashMovie>(0, 0, 64, 48, 12, swf::scPix);
    movie->GetCanvas().DrawMetafile({0, 0, 64, 48}, metafile, true);
    movie->GetCanvas().PlaceCanvas(1, true, nullptr);
    movie->ShowFrame();
    movie->MakeStream();
    return movie;
}

TEST(FlashCanvas, DashedCurvesWhosePiecesBarelyBendStillWrite) {
    // A piece's control point is where the tangents at its ends meet; nearly parallel, they meet far away.
    EXPECT_NO_THROW(SeedMovie("dash_tangents_nearly_parallel.emf"));
}

TEST(FlashCanvas, ADashedLineReachingFarBeyondTheFrameCostsWhatItsPartWithinDoes) {
    // Its points lie a million pixels out; it crosses the frame.
    const std::unique_ptr<TFlashMovie> movie = SeedMovie("dash_search_stepping_back.emf");
    TMemoryStream written;
    movie->SaveToStream(written);
    EXPECT_LT(written.Size(), 200'000);
}

TEST(FlashCanvas, ADashedLineBeyondTheDrawingsFrameIsDashedWhereverTheStageShowsIt) {
    // The drawing takes the stage's top left quarter by quarter; its line runs on beyond its frame, across the
    // stage, as a solid line does: each further stretch of the line adds its dashes.
    const auto written = [](int length) {
        Records records;
        records.Add(EMR_CREATEPEN, {1, PS_DASH, 1, 0, 0});
        records.Add(EMR_SELECTOBJECT, {1});
        records.Add(EMR_MOVETOEX, {0, 150});
        records.Add(EMR_LINETO, {length, 150});
        const TMetafile metafile = records.Finish();
        TFlashMovie movie(0, 0, 400, 300, 12, swf::scPix);
        movie.GetCanvas().DrawMetafile({0, 0, 100, 75}, metafile, true);
        movie.GetCanvas().PlaceCanvas(1, true, nullptr);
        movie.ShowFrame();
        movie.MakeStream();
        TMemoryStream stream;
        movie.SaveToStream(stream);
        return int64_t(stream.Size());
    };
    const int64_t to_frame = written(400), half_way = written(800), across = written(1600);
    EXPECT_GT(half_way - to_frame, 20);
    EXPECT_GT(across - half_way, 40);
}

TEST(FlashCanvas, FiguresLargerThanAnEdgeRecordHoldsStillWrite) {
    Records records;
    records.Add(EMR_ELLIPSE, {0, 0, 8000, 6000});
    records.Add(EMR_BEGINPATH, {});
    records.Add(EMR_MOVETOEX, {0, 0});
    records.Add(EMR_LINETO, {7000, 0});
    records.Add(EMR_LINETO, {7000, 5000});
    records.Add(EMR_ENDPATH, {});
    records.Add(EMR_FILLPATH, {0, 0, 0, 0});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    for (int i = 0; i < 2; ++i)
        for (const auto& record : converted.Shape(i).Records()) {
            if (const auto* curve = std::get_if<swf::TSWFCurvedEdgeRecord>(&record)) {
                EXPECT_LE(std::max({std::abs(curve->ControlX), std::abs(curve->ControlY), std::abs(curve->AnchorX),
                                    std::abs(curve->AnchorY)}),
                          65535);
            }
            if (const auto* line = std::get_if<swf::TSWFStraightEdgeRecord>(&record)) {
                EXPECT_LE(std::max(std::abs(line->X), std::abs(line->Y)), 65535);
            }
        }
    converted.movie.MakeStream();
}

TEST(FlashCanvas, MetafilesWithBytesChangedAtRandomConvertOrAreRefused) {
    TMetafileCanvas canvas({200, 150});
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt({400, 300});
    canvas.SetViewportExt({200, 150});
    canvas.BeginPath();
    canvas.MoveTo(10, 10);
    const TPoint curve[] = {{100, 0}, {200, 100}, {300, 20}};
    canvas.PolyBezierTo(curve);
    canvas.EndPath();
    canvas.SelectClipPath(RGN_COPY);
    canvas.Font.Name = u"DejaVu Sans";
    canvas.TextOut(20, 100, u"Damaged");
    TBitmap picture(3, 3, pf24bit);
    canvas.StretchDraw({50, 50, 150, 150}, picture);
    canvas.Chord({10, 10, 100, 100}, {100, 50}, {10, 50});
    const TMetafile drawing = canvas.Finish();
    const ByteSpan bytes = drawing.Data();
    uint32_t seed = 1;
    const auto next = [&] { return seed = seed * 1103515245 + 12345; };
    for (int round = 0; round < 1000; ++round) {
        Bytes damaged(bytes.begin(), bytes.end());
        for (int k = 0; k < 4; ++k) damaged[(next() >> 8) % damaged.size()] = uint8_t(next() >> 16);
        std::optional<TMetafile> metafile;
        try {
            metafile.emplace(std::move(damaged));
        } catch (const EInvalidGraphic&) {
            continue;
        }
        TFlashMovie movie(0, 0, 200, 150, 12, swf::scPix);
        movie.GetCanvas().DrawMetafile({0, 0, 200, 150}, *metafile, true);
        movie.GetCanvas().PlaceCanvas(1, true, nullptr);
        movie.ShowFrame();
        movie.MakeStream();
    }
}

/// Where the first text of the last text record stands on the stage, in pixels.
TPoint TextPlace(Converted& converted) {
    auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
    TFlashPlaceObject& outer = *Placements(*top).back();
    auto& sprite = static_cast<TFlashSprite&>(*outer.Character());
    TFlashPlaceObject* text = nullptr;
    for (TFlashPlaceObject* placement : Placements(sprite))
        if (dynamic_cast<TFlashText*>(placement->Character()) != nullptr) text = placement;
    return Translation(outer) + (text != nullptr ? Translation(*text) : TPoint{});
}

/// "abc" at (100, 50), in a record of 16-bit or 8-bit characters or in a small text record.
void TextRecord(Records& records, uint32_t type) {
    if (type == EMR_EXTTEXTOUTW) return TextOut(records, u"abc");
    ByteWriter& out = records.Begin(type);
    if (type == EMR_EXTTEXTOUTA) {
        for (const int32_t field : {100, 40, 300, 80, 1}) out.Write<int32_t>(field);
        out.Write<float>(1);
        out.Write<float>(1);
        for (const int32_t field : {100, 50, 3, 76, 0, 0, 0, 0, 0, 0}) out.Write<int32_t>(field);
        for (const char c : {'a', 'b', 'c', '\0'}) out.Write<uint8_t>(uint8_t(c));
    } else {
        for (const int32_t field : {100, 50, 3}) out.Write<int32_t>(field);
        out.Write<uint32_t>(ETO_NO_RECT);
        out.Write<uint32_t>(1);
        out.Write<float>(0);
        out.Write<float>(0);
        for (const char16_t c : std::u16string_view(u"abc\0", 4)) out.Write<uint16_t>(c);
    }
    records.End();
}

TEST(FlashCanvas, TextIsAlignedByTheBitsOfEachAxisWhateverElseTheAlignmentHolds) {
    enum Across { left, centre, right };
    enum Down { top, bottom, baseline };
    struct Case {
        uint32_t align;
        Across across;
        Down down;
    };
    // The current position's bit, and the bit of right-to-left reading, leave the alignment as it is.
    constexpr Case cases[] = {
        {0, left, top},
        {TA_UPDATECP, left, top},
        {TA_RIGHT, right, top},
        {3, right, top},
        {TA_CENTER, centre, top},
        {7, centre, top},
        {4, left, top},
        {TA_BOTTOM, left, bottom},
        {9, left, bottom},
        {11, right, bottom},
        {TA_BASELINE, left, baseline},
        {16, left, top},
        {31, centre, baseline},
        {256, left, top},
        {256 | TA_BASELINE | 6, centre, baseline},
    };
    for (const uint32_t type : {EMR_EXTTEXTOUTW, EMR_EXTTEXTOUTA, EMR_SMALLTEXTOUT})
        for (const Case& c : cases) {
            Records records;
            SelectFont(records);
            records.Add(EMR_SETBKMODE, {TRANSPARENT});
            records.Add(EMR_MOVETOEX, {150, 80});
            records.Add(EMR_SETTEXTALIGN, {int32_t(c.align)});
            TextRecord(records, type);
            Converted converted(records.Finish());
            ASSERT_EQ(converted.movie.Texts().Count(), 1u) << type << " " << c.align;
            const int width = converted.movie.Fonts().GetItem(0).GetTextExtentW(u"abc").Width / 20;
            const TTextMetrics& metrics = converted.movie.GetCanvas().CurrentMetrics();
            // Text at the current position starts where the pen stands, on every kind of record.
            const TPoint reference = (c.align & TA_UPDATECP) != 0 ? TPoint{150, 80} : TPoint{100, 50};
            const int x = c.across == centre ? -(width / 2) : c.across == right ? -width : 0;
            const int y = c.down == baseline ? -metrics.Ascent : c.down == bottom ? -metrics.Height : 0;
            EXPECT_EQ(TextPlace(converted), (reference + TPoint{x, y})) << type << " " << c.align;
        }
}

TEST(FlashCanvas, TextsDrawnAgainElsewhereShareTheirCharacters) {
    // More labels than a movie has character ids for, were each made anew, and one drawn over a background of
    // another colour, which is a picture of its own.
    constexpr int kLabels = 34000;
    Records records;
    SelectFont(records);
    records.Add(EMR_SETBKMODE, {TRANSPARENT});
    records.Add(EMR_SETTEXTALIGN, {int32_t(TA_UPDATECP)});
    for (int i = 0; i < kLabels; ++i) {
        records.Add(EMR_MOVETOEX, {i % 300, i % 200});
        TextOut(records, u"abc");
    }
    records.Add(EMR_SETBKMODE, {OPAQUE});
    records.Add(EMR_SETBKCOLOR, {int32_t(RGB(255, 0, 0))});
    records.Add(EMR_MOVETOEX, {7, 9});
    TextOut(records, u"abc");
    Converted converted(records.Finish());
    EXPECT_EQ(converted.movie.Texts().Count(), 1u);
    auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
    ASSERT_NE(top, nullptr);
    const std::vector<TFlashPlaceObject*> placed = Placements(*top);
    ASSERT_EQ(placed.size(), size_t(kLabels + 1));
    for (const int i : {0, 1, 299, 12345, kLabels - 1})
        EXPECT_EQ(Translation(*placed[size_t(i)]) - Translation(*placed[0]), (TPoint{i % 300, i % 200})) << i;
    EXPECT_EQ(placed[1]->Character(), placed[0]->Character());
    EXPECT_NE(placed[kLabels]->Character(), placed[0]->Character()) << "the label on a background";
    EXPECT_NO_THROW(converted.movie.MakeStream());
}

TEST(FlashCanvas, TextAtTheCurrentPositionMovesItAsTheAlignmentSays) {
    // Left-aligned text moves the pen past it, right-aligned text back to its start, centred text leaves it.
    for (const uint32_t across : {0u, uint32_t(TA_RIGHT), uint32_t(TA_CENTER)}) {
        Records records;
        SelectFont(records);
        records.Add(EMR_SETBKMODE, {TRANSPARENT});
        records.Add(EMR_MOVETOEX, {150, 80});
        records.Add(EMR_SETTEXTALIGN, {int32_t(TA_UPDATECP | across)});
        TextOut(records, u"abc");
        TextOut(records, u"abc");
        Converted converted(records.Finish());
        // The same text twice is one character placed twice.
        ASSERT_EQ(converted.movie.Texts().Count(), 1u) << across;
        auto* top = dynamic_cast<TFSpriteCanvas*>(Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
        std::vector<TPoint> places;
        for (TFlashPlaceObject* outer : Placements(*top)) {
            auto* sprite = dynamic_cast<TFlashSprite*>(outer->Character());
            if (sprite == nullptr) continue;
            for (TFlashPlaceObject* placement : Placements(*sprite))
                if (dynamic_cast<TFlashText*>(placement->Character()) != nullptr)
                    places.push_back(Translation(*outer) + Translation(*placement));
        }
        ASSERT_EQ(places.size(), 2u) << across;
        const int width = converted.movie.Fonts().GetItem(0).GetTextExtentW(u"abc").Width / 20;
        const int moved = places[1].X - places[0].X;
        const int expected = across == 0 ? width : across == TA_RIGHT ? -width : 0;
        EXPECT_NEAR(moved, expected, 1) << across;
        EXPECT_EQ(places[1].Y, places[0].Y) << across;
    }
}

TEST(FlashCanvas, OldStyleMetafileTextIsAlignedAtThePenToo) {
    // A window of 400 by 300 units, the pen moved to (150, 80), and "abc" centred on its baseline there.
    ByteWriter out;
    const auto record = [&](uint16_t function, std::initializer_list<int16_t> words) {
        out.Write<uint32_t>(uint32_t(3 + words.size()));
        out.Write<uint16_t>(function);
        for (const int16_t word : words) out.Write<int16_t>(word);
    };
    for (const uint16_t word : {1, 9, 0x300, 0, 0, 0, 0, 0, 0}) out.Write<uint16_t>(word);
    record(0x020C, {300, 400});
    // DejaVu Sans, 20 units high.
    std::vector<int16_t> font{-20, 0, 0, 0, 400, 0, 0, 0, 0};
    for (size_t i = 0; i < 32; i += 2) {
        const char* face = "DejaVu Sans";
        const auto at = [&](size_t k) { return k < std::strlen(face) ? face[k] : 0; };
        font.push_back(int16_t(at(i) | at(i + 1) << 8));
    }
    out.Write<uint32_t>(uint32_t(3 + font.size()));
    out.Write<uint16_t>(0x02FB);
    for (const int16_t word : font) out.Write<int16_t>(word);
    record(0x012D, {0});
    record(0x012E, {int16_t(TA_UPDATECP | TA_CENTER | TA_BASELINE), 0});
    record(0x0214, {80, 150});
    record(0x0521, {3, int16_t('a' | 'b' << 8), 'c', 50, 100});
    record(0, {});
    TMemoryStream stream(Bytes(out.Data().begin(), out.Data().end()));
    TMetafile metafile;
    metafile.LoadFromStream(stream);
    ASSERT_FALSE(metafile.Enhanced());
    Converted converted(metafile);
    ASSERT_EQ(converted.movie.Texts().Count(), 1u);
    const int width = converted.movie.Fonts().GetItem(0).GetTextExtentW(u"abc").Width / 20;
    const int ascent = converted.movie.GetCanvas().CurrentMetrics().Ascent;
    ASSERT_GT(width, 0);
    EXPECT_EQ(TextPlace(converted), (TPoint{150 - width / 2, 80 - ascent}));
}

/// A pattern copy from (x, y), 40 by 20 pixels, that gives the bounds it is given.
void PatternTransfer(Records& records, const TRect& bounds, int x, int y, uint32_t rop = 0x00F00021) {
    ByteWriter& out = records.Begin(EMR_BITBLT);
    for (const int32_t field : {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom, x, y, 40, 20, int32_t(rop), 0, 0})
        out.Write<int32_t>(field);
    for (const float field : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) out.Write<float>(field);
    for (int i = 0; i < 6; ++i) out.Write<uint32_t>(0);
    records.End();
}

TEST(FlashCanvas, RecordsWhoseBoundsSayNothingCoverNothing) {
    struct Case {
        const char* what;
        TRect first, second;
        bool covers;
    };
    const Case cases[] = {
        {"the bounds of one rectangle", {10, 10, 49, 29}, {10, 10, 49, 29}, true},
        {"empty bounds", {0, 0, -1, -1}, {0, 0, -1, -1}, false},
        {"bounds at one point", {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"inverted bounds", {49, 29, 10, 10}, {49, 29, 10, 10}, false},
        {"empty bounds after real ones", {10, 10, 49, 29}, {0, 0, -1, -1}, false},
        {"rows of one pixel, one below the other", {10, 10, 49, 10}, {10, 11, 49, 11}, false},
        {"columns of one pixel side by side", {10, 10, 10, 29}, {11, 10, 11, 29}, false},
    };
    for (const Case& c : cases) {
        Records records;
        PatternTransfer(records, c.first, 10, 10);
        PatternTransfer(records, c.second, 200, 150);
        Converted converted(records.Finish());
        EXPECT_EQ(converted.ShapeCount(), c.covers ? 1 : 2) << c.what;
    }
    // Two pattern inversions of empty bounds enclose no region of a pattern mask.
    Records records;
    records.Add(EMR_GDICOMMENT, {4, 0x2B464D45});
    PatternTransfer(records, {0, 0, -1, -1}, 10, 10, 0x005A0049);
    PatternTransfer(records, {0, 0, -1, -1}, 200, 150, 0x005A0049);
    Converted masked(records.Finish(), TFlashCanvas::coRasterFallback | TFlashCanvas::coPatternMasks);
    EXPECT_EQ(masked.ShapeCount(), 2);
    // A region filled with bounds left empty shows where its rectangles are.
    Records region;
    ByteWriter& fill = region.Begin(EMR_FILLRGN);
    for (const int32_t field : {0, 0, -1, -1, 48, int32_t(0x80000004)}) fill.Write<int32_t>(field);
    for (const int32_t field : {32, 1, 1, 16, 10, 10, 30, 30, 10, 10, 30, 30}) fill.Write<int32_t>(field);
    region.End();
    Converted filled(region.Finish());
    ASSERT_EQ(filled.ShapeCount(), 1);
    EXPECT_EQ(filled.Shape(0).GetXMin(), 10);
    EXPECT_EQ(filled.Shape(0).GetYMax(), 30);
}

/// A gradient fill whose bounds were left empty.
void GradientRecord(Records& records, uint32_t mode, std::initializer_list<std::pair<TPoint, TColor>> vertices,
                    std::initializer_list<uint32_t> meshes) {
    ByteWriter& out = records.Begin(EMR_GRADIENTFILL);
    for (const int32_t field :
         {0, 0, -1, -1, int32_t(vertices.size()), int32_t(meshes.size() / (mode == 2 ? 3 : 2)), int32_t(mode)})
        out.Write<int32_t>(field);
    for (const auto& [at, color] : vertices) {
        out.Write<int32_t>(at.X);
        out.Write<int32_t>(at.Y);
        for (const int channel : {int(GetRValue(color)), int(GetGValue(color)), int(GetBValue(color)), 0})
            out.Write<uint16_t>(uint16_t(channel << 8 | 0x7F));
    }
    for (const uint32_t index : meshes) out.Write<uint32_t>(index);
    records.End();
}

/// The colour of an image-filled shape's picture at a point of the stage.
TColor PictureColor(Converted& converted, TFlashShape& shape, TPoint at) {
    const auto& fill = static_cast<const swf::TSWFImageFill&>(*shape.FillStyles().at(0));
    TBMPReader& bitmap = converted.movie.Images().GetImage(fill.ImageId)->GetBitmap();
    const TBGR pixel = bitmap.GetPixelColor(bitmap.RowFromTop(at.Y - shape.GetYMin()), at.X - shape.GetXMin());
    return RGB(pixel.Red, pixel.Green, pixel.Blue);
}

TEST(FlashCanvas, GradientsAreDrawnBetweenTheirMappedVertices) {
    const uint32_t red = swf::ColorToSWFRGBA(clRed, 255), blue = swf::ColorToSWFRGBA(clBlue, 255);
    struct Case {
        const char* what;
        uint32_t mode;
        TPoint a, b;
        uint32_t first, second;
    };
    // A gradient down puts its first colour at the bottom.
    const Case cases[] = {
        {"across", 0, {20, 20}, {220, 120}, red, blue},
        {"across from the right", 0, {220, 120}, {20, 20}, blue, red},
        {"down", 1, {20, 20}, {220, 120}, blue, red},
        {"down from the bottom", 1, {20, 120}, {220, 20}, red, blue},
    };
    for (const Case& c : cases) {
        Records records;
        // Two logical units to the pixel.
        records.Map({800, 600}, {400, 300});
        const TPoint a{c.a.X * 2, c.a.Y * 2}, b{c.b.X * 2, c.b.Y * 2};
        GradientRecord(records, c.mode, {{a, clRed}, {b, clBlue}, {{500, 500}, clLime}, {{700, 580}, clLime}},
                       {0, 1, 2, 3});
        Converted converted(records.Finish());
        ASSERT_EQ(converted.ShapeCount(), 2) << c.what;
        TFlashShape& shape = converted.Shape(0);
        EXPECT_EQ((TRect{shape.GetXMin(), shape.GetYMin(), shape.GetXMax(), shape.GetYMax()}),
                  (TRect{20, 20, 220, 120}))
            << c.what;
        auto& gradient = static_cast<swf::TSWFGradientFill&>(*shape.FillStyles().at(0));
        ASSERT_EQ(gradient.Stops.size(), 2u);
        EXPECT_EQ(gradient.Stops[0].Color.GetRGBA(), c.first) << c.what;
        EXPECT_EQ(gradient.Stops[1].Color.GetRGBA(), c.second) << c.what;
        EXPECT_EQ(converted.Shape(1).GetXMin(), 250) << c.what;
    }
    // Triangles blend their corners' colours; their picture is transparent around them.
    Records records;
    GradientRecord(records, 2, {{{20, 20}, clRed}, {{220, 20}, clLime}, {{220, 220}, clBlue}, {{20, 220}, clYellow}},
                   {0, 1, 2});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 1);
    TFlashShape& shape = converted.Shape(0);
    EXPECT_EQ((TRect{shape.GetXMin(), shape.GetYMin(), shape.GetXMax(), shape.GetYMax()}), (TRect{20, 20, 221, 221}));
    // Near the red corner, the colour is nearly red.
    const TColor near_red = PictureColor(converted, shape, {22, 21});
    EXPECT_GT(GetRValue(near_red), 240);
    EXPECT_LT(GetGValue(near_red) + GetBValue(near_red), 16);
    const auto& fill = static_cast<const swf::TSWFImageFill&>(*shape.FillStyles().at(0));
    TBMPReader& bitmap = converted.movie.Images().GetImage(fill.ImageId)->GetBitmap();
    EXPECT_EQ(bitmap.ScanLine(bitmap.RowFromTop(190))[30 * 4 + 3], 0) << "below the triangle";
    EXPECT_EQ(bitmap.ScanLine(bitmap.RowFromTop(30))[190 * 4 + 3], 255) << "within it";
}

TEST(FlashCanvas, EveryFigureOfARasterOperationShowsWhatTheReferenceDeviceDrew) {
    struct Case {
        const char* what;
        std::function<void(Records&)> draw;
        /// A point inside the figure's fill, which inverts the red page to cyan; none for a figure without one.
        std::optional<TPoint> inside;
    };
    const auto points = [](Records& records, uint32_t type, bool wide, std::initializer_list<TPoint> at) {
        ByteWriter& out = records.Begin(type);
        // Bounds left empty: the figure's pixels say where it stands.
        for (const int32_t field : {0, 0, -1, -1, int32_t(at.size())}) out.Write<int32_t>(field);
        for (const TPoint p : at) {
            if (wide) {
                out.Write<int16_t>(int16_t(p.X));
                out.Write<int16_t>(int16_t(p.Y));
            } else {
                out.Write<int32_t>(p.X);
                out.Write<int32_t>(p.Y);
            }
        }
        records.End();
    };
    const std::initializer_list<TPoint> triangle{{100, 160}, {150, 100}, {200, 160}};
    const Case cases[] = {
        {"a rectangle",
         [](Records& r) {
             r.Add(EMR_RECTANGLE, {100, 100, 200, 160});
         },
         TPoint{150, 130}},
        {"an ellipse",
         [](Records& r) {
             r.Add(EMR_ELLIPSE, {100, 100, 200, 160});
         },
         TPoint{150, 130}},
        {"a rounded rectangle",
         [](Records& r) {
             r.Add(EMR_ROUNDRECT, {100, 100, 200, 160, 20, 20});
         },
         TPoint{150, 130}},
        {"a chord",
         [](Records& r) {
             r.Add(EMR_CHORD, {100, 100, 200, 160, 200, 130, 100, 130});
         },
         TPoint{150, 115}},
        {"a pie",
         [](Records& r) {
             r.Add(EMR_PIE, {100, 100, 200, 160, 200, 130, 100, 130});
         },
         TPoint{150, 115}},
        {"an arc",
         [](Records& r) {
             r.Add(EMR_ARC, {100, 100, 200, 160, 200, 130, 100, 130});
         },
         std::nullopt},
        {"a polygon", [&](Records& r) { points(r, EMR_POLYGON, false, triangle); }, TPoint{150, 145}},
        {"a 16-bit polygon", [&](Records& r) { points(r, EMR_POLYGON16, true, triangle); }, TPoint{150, 145}},
        {"a polyline", [&](Records& r) { points(r, EMR_POLYLINE, false, triangle); }, std::nullopt},
        {"a 16-bit polyline", [&](Records& r) { points(r, EMR_POLYLINE16, true, triangle); }, std::nullopt},
        {"a poly-polygon",
         [](Records& r) {
             r.Add(EMR_POLYPOLYGON, {0, 0, -1, -1, 1, 3, 3, 100, 160, 150, 100, 200, 160});
         },
         TPoint{150, 145}},
        {"a line",
         [](Records& r) {
             r.Add(EMR_MOVETOEX, {100, 100});
             r.Add(EMR_LINETO, {200, 160});
         },
         std::nullopt},
        {"a filled region",
         [](Records& r) {
             ByteWriter& fill = r.Begin(EMR_FILLRGN);
             for (const int32_t field : {0, 0, -1, -1, 48, int32_t(0x80000000)}) fill.Write<int32_t>(field);
             for (const int32_t field : {32, 1, 1, 16, 100, 100, 200, 160, 100, 100, 200, 160})
                 fill.Write<int32_t>(field);
             r.End();
         },
         TPoint{150, 130}},
        {"a filled path",
         [](Records& r) {
             r.Add(EMR_BEGINPATH, {});
             r.Add(EMR_RECTANGLE, {100, 100, 200, 160});
             r.Add(EMR_ENDPATH, {});
             r.Add(EMR_FILLPATH, {0, 0, -1, -1});
         },
         TPoint{150, 130}},
    };
    for (const Case& c : cases) {
        Records records;
        records.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(RGB(255, 0, 0)), 0});
        records.Add(EMR_SELECTOBJECT, {1});
        records.Add(EMR_SELECTOBJECT, {int32_t(0x80000008)});  // no pen
        records.Add(EMR_RECTANGLE, {0, 0, 400, 300});
        records.Add(EMR_SELECTOBJECT, {int32_t(0x80000000)});  // the white brush
        records.Add(EMR_SELECTOBJECT, {int32_t(0x80000007)});  // the black pen
        records.Add(EMR_SETROP2, {6});                         // not the destination
        c.draw(records);
        Converted converted(records.Finish());
        ASSERT_GE(converted.ShapeCount(), 2) << c.what;
        TFlashShape& shape = converted.Shape(converted.ShapeCount() - 1);
        ASSERT_EQ(shape.FillStyles().size(), 1u) << c.what;
        ASSERT_NE(dynamic_cast<const swf::TSWFImageFill*>(shape.FillStyles()[0].get()), nullptr) << c.what;
        // Around the figure, and not far beyond it.
        EXPECT_LE(shape.GetXMin(), 100) << c.what;
        EXPECT_GE(shape.GetXMin(), 95) << c.what;
        EXPECT_GE(shape.GetXMax(), 200) << c.what;
        EXPECT_LE(shape.GetYMax(), 166) << c.what;
        if (c.inside) {
            EXPECT_EQ(PictureColor(converted, shape, *c.inside), TColor(0xFFFF00)) << c.what;
        }
    }
    // A run of such figures is one part of the picture, placed below what follows.
    Records records;
    records.Add(EMR_SETROP2, {6});
    records.Add(EMR_RECTANGLE, {10, 10, 50, 50});
    records.Add(EMR_SELECTOBJECT, {int32_t(0x80000004)});
    records.Add(EMR_ELLIPSE, {300, 200, 350, 250});
    records.Add(EMR_SETROP2, {R2_COPYPEN});
    records.Add(EMR_RECTANGLE, {360, 100, 390, 150});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    EXPECT_LE(converted.Shape(0).GetXMin(), 10);
    EXPECT_GE(converted.Shape(0).GetXMax(), 350);
    EXPECT_EQ(converted.Shape(1).GetXMin(), 360);
    // So does text, its opaque background inverted as the figures are.
    Records text;
    SelectFont(text);
    text.Add(EMR_SETROP2, {6});
    TextOut(text, u"abc");
    Converted inverted(text.Finish());
    EXPECT_EQ(inverted.movie.Texts().Count(), 0u);
    ASSERT_EQ(inverted.ShapeCount(), 1);
    TFlashShape& cut = inverted.Shape(0);
    EXPECT_LE(cut.GetXMin(), 100);
    EXPECT_LE(cut.GetYMin(), 50);
    EXPECT_EQ(PictureColor(inverted, cut, {101, 51}), TColor(0)) << "the white page below the background, inverted";
}

/// Rounds of inverting the page, then drawing a small box as it is at `box`.
void InvertAndBox(Records& records, int rounds, const TRect& page, const TRect& box) {
    for (int round = 0; round < rounds; ++round) {
        records.Add(EMR_SETROP2, {6});
        records.Add(EMR_RECTANGLE, {page.Left, page.Top, page.Right, page.Bottom});
        records.Add(EMR_SETROP2, {R2_COPYPEN});
        records.Add(EMR_RECTANGLE, {box.Left, box.Top, box.Right, box.Bottom});
    }
}

TEST(FlashCanvas, FiguresWithinWhatARunOfRasterFiguresDrewJoinTheRun) {
    // The page is black and white in turn; the box on it is drawn white each time, the page black at the end.
    Records records;
    InvertAndBox(records, 3, {0, 0, 400, 300}, {10, 10, 30, 30});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 1);
    EXPECT_EQ(converted.movie.Images().Count(), 1u);
    TFlashShape& cut = converted.Shape(0);
    EXPECT_EQ(PictureColor(converted, cut, {200, 200}), TColor(0));
    EXPECT_EQ(PictureColor(converted, cut, {20, 20}), TColor(0xFFFFFF)) << "the box, drawn last";
}

TEST(FlashCanvas, AFigureWhoseMitresReachBeyondARunOfRasterFiguresIsDrawnAboveIt) {
    // The line's sharp bend is mitred some 45 pixels out, past the inverted page.
    Records records;
    records.Add(EMR_SETROP2, {6});
    records.Add(EMR_RECTANGLE, {0, 0, 380, 300});
    records.Add(EMR_SETROP2, {R2_COPYPEN});
    records.Add(EMR_EXTCREATEPEN,
                {2, 0, 0, 0, 0, int32_t(PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER), 10, BS_SOLID, 0, 0, 0});
    records.Add(EMR_SELECTOBJECT, {2});
    records.Add(EMR_POLYLINE, {0, 0, -1, -1, 3, 250, 140, 340, 150, 250, 160});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 2);
    EXPECT_EQ(converted.movie.Images().Count(), 1u);
    EXPECT_GE(converted.Shape(1).GetXMin(), 240) << "the line, above the picture";
}

TEST(FlashCanvas, ADrawingThatRepeatsItsRasterCutsSharesTheirPicturesAndRectangles) {
    // The page is black and white in turn; the box beside it ends each cut.
    Records records;
    InvertAndBox(records, 4, {0, 0, 300, 300}, {340, 10, 360, 30});
    Converted converted(records.Finish());
    ASSERT_EQ(converted.movie.Images().Count(), 2u);
    ASSERT_EQ(converted.ShapeCount(), 2 + 4) << "two cuts, and the four boxes";
    auto& top = static_cast<TFlashSprite&>(*Placements(converted.movie.Sprites().GetItem(0))[0]->Character());
    const std::vector<TFlashPlaceObject*> placed = Placements(top);
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed[0]->Character(), placed[4]->Character());
    EXPECT_EQ(placed[2]->Character(), placed[6]->Character());
    EXPECT_NE(placed[0]->Character(), placed[2]->Character());
    // The pictures were packed; they come back as drawn.
    TFlashShape& black = static_cast<TFlashShape&>(*placed[0]->Character());
    TFlashShape& white = static_cast<TFlashShape&>(*placed[2]->Character());
    EXPECT_EQ(PictureColor(converted, black, {200, 200}), TColor(0));
    EXPECT_EQ(PictureColor(converted, white, {200, 200}), TColor(0xFFFFFF));
}

TEST(FlashCanvas, ARunOfTriangleGradientsIsOnePictureAndAnythingBetweenEndsIt) {
    const auto triangle = [](Records& records, int x, TColor color) {
        GradientRecord(records, 2, {{{x, 20}, color}, {{x + 60, 20}, color}, {{x, 80}, color}}, {0, 1, 2});
    };
    Records records;
    triangle(records, 20, clRed);
    triangle(records, 100, clLime);
    triangle(records, 180, clBlue);
    records.Add(EMR_RECTANGLE, {300, 20, 340, 60});
    triangle(records, 20, clYellow);
    Converted converted(records.Finish());
    ASSERT_EQ(converted.ShapeCount(), 3);
    EXPECT_EQ(converted.movie.Images().Count(), 2u);
    TFlashShape& run = converted.Shape(0);
    EXPECT_EQ((TRect{run.GetXMin(), run.GetYMin(), run.GetXMax(), run.GetYMax()}), (TRect{20, 20, 241, 81}));
    EXPECT_EQ(PictureColor(converted, run, {25, 25}), TColor(clRed));
    EXPECT_EQ(PictureColor(converted, run, {105, 25}), TColor(clLime));
    EXPECT_EQ(PictureColor(converted, run, {185, 25}), TColor(clBlue));
    EXPECT_EQ(converted.Shape(1).GetXMin(), 300) << "the rectangle, above the run";
    EXPECT_EQ(PictureColor(converted, converted.Shape(2), {25, 25}), TColor(clYellow)) << "a run of its own";
}

TEST(FlashCanvas, ADrawingOfMorePlacementsOrCharactersThanAMovieHoldsIsAnError) {
    // Cuts that repeat share their characters, so that the sprite runs out of depths before the movie of ids.
    Records records;
    InvertAndBox(records, 32768, {0, 0, 40, 30}, {50, 10, 70, 30});
    const TMetafile metafile = records.Finish();
    TFlashMovie movie(0, 0, 400, 300, 12, swf::scPix);
    EXPECT_THROW(movie.GetCanvas().DrawMetafile({0, 0, 400, 300}, metafile, false), EMovieFull);
    // So does one of more characters than the movie holds, whichever record takes the last.
    Records boxes;
    for (int box = 0; box < 65536; ++box) boxes.Add(EMR_RECTANGLE, {box % 300, 10, box % 300 + 20, 30});
    TFlashMovie full(0, 0, 400, 300, 12, swf::scPix);
    EXPECT_THROW(full.GetCanvas().DrawMetafile({0, 0, 400, 300}, boxes.Finish(), false), EMovieFull);
}

TEST(FlashCanvas, RasterCutsRegionsAndShadedTrianglesOverALargeStageCostWhatItsPixelsDo) {
    // Within what a metafile's movie may take: 64 MB + 20 bytes and 1 s + 150 ns a stage pixel.
    constexpr int kSide = 2000;
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> records;
    };
    const Case cases[] = {
        {"inverting the stage", [](EmfWriter& w) { test::InvertStageAndBox(w, 300, kSide); }},
        {"a region of rectangles over one another",
         [&](EmfWriter& w) {
             const std::vector<TRect> rects(3000, TRect{0, 0, kSide, kSide});
             test::RegionRecord(w, EMR_FILLRGN, rects, 0x80000000 | GRAY_BRUSH);
         }},
        {"shaded triangles over the stage",
         [](EmfWriter& w) {
             for (int i = 0; i < 60; ++i) test::ShadedTriangle(w, {0, 0}, {kSide, 0}, {0, kSide});
         }},
        {"dotted lines across the stage, one figure of them all",
         [](EmfWriter& w) {
             w.Add(EMR_CREATEPEN, {1, PS_DOT, 1, 0, 0});
             w.Add(EMR_SELECTOBJECT, {1});
             for (int i = 0; i < 2000; ++i) {
                 w.Add(EMR_MOVETOEX, {0, i * 7 % kSide});
                 w.Add(EMR_LINETO, {kSide - 1, i * 13 % kSide});
             }
         }},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.records(w);
        const TMetafile metafile(test::StageOf(w, kSide));
        SCOPED_TRACE(c.name);
        test::ExpectCostWithin(test::CostOf([&] {
                                   TFlashMovie movie(0, 0, kSide, kSide, 12, swf::scPix);
                                   movie.GetCanvas().Options = TFlashCanvas::coRasterFallback;
                                   movie.GetCanvas().DrawMetafile({0, 0, kSide, kSide}, metafile, false);
                                   movie.GetCanvas().PlaceCanvas(1, true, nullptr);
                                   movie.ShowFrame();
                                   movie.MakeStream();
                               }),
                               (int64_t{64} << 20) + int64_t{20} * kSide * kSide, 1 + 150e-9 * kSide * kSide);
    }
}

}  // namespace
}  // namespace reelpost::movie
