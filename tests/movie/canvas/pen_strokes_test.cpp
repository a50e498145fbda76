#include <gtest/gtest.h>

#include "movie/canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/shape.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/metafile_canvas.h"

namespace reelpost::movie {
namespace {

/// A metafile of `size` pixels of a reference device of that many pixels on that many millimetres.
TMetafile OnDevice(EmfWriter& writer, TSize size, TSize pixels = kReferencePixels,
                   TSize millimeters = kReferenceMillimeters) {
    const TRect frame{0, 0, int(int64_t(size.Width) * millimeters.Width * 100 / pixels.Width) - 1,
                      int(int64_t(size.Height) * millimeters.Height * 100 / pixels.Height) - 1};
    Bytes emf = writer.Finish(frame, 8);
    for (const auto& [offset, value] :
         {std::pair{72, pixels.Width}, {76, pixels.Height}, {80, millimeters.Width}, {84, millimeters.Height}})
        Store<int32_t>(emf.data() + offset, value);
    return TMetafile(std::move(emf));
}

void ExtPen(EmfWriter& out, uint32_t style, int32_t width, std::initializer_list<int32_t> dashes = {}) {
    ByteWriter& record = out.Begin(EMR_EXTCREATEPEN);
    for (const int32_t field : {1, 0, 0, 0, 0, int32_t(style), width, int32_t(BS_SOLID), 0, 0, int32_t(dashes.size())})
        record.Write<int32_t>(field);
    for (const int32_t dash : dashes) record.Write<int32_t>(dash);
    out.End();
    out.Add(EMR_SELECTOBJECT, {1});
}

/// The movie of a stage of `stage` pixels, the metafile fitted to it.
struct Fitted {
    Fitted(const TMetafile& metafile, TSize stage, uint8_t version = 8)
        : movie(0, 0, stage.Width, stage.Height, 12, swf::scPix) {
        movie.SetVersion(version);
        movie.GetCanvas().DrawMetafile({0, 0, stage.Width, stage.Height}, metafile, true);
    }
    TFlashShape& Shape(int index) { return movie.Shapes().GetItem(uint16_t(index)); }
    /// Every placement in the drawing's sprites.
    std::vector<TFlashPlaceObject*> Placements() {
        std::vector<TFlashPlaceObject*> found;
        for (const auto& object : movie.ObjectList())
            if (auto* sprite = dynamic_cast<TFlashSprite*>(object.get()))
                for (const auto& inner : sprite->ObjectList())
                    if (auto* placement = dynamic_cast<TFlashPlaceObject*>(inner.get())) found.push_back(placement);
        return found;
    }
    /// The matrix that places the shape.
    swf::TSWFMatrix& PlacementOf(int index) {
        for (TFlashPlaceObject* placement : Placements())
            if (placement->Character() == &Shape(index)) return placement->Tag().GetMatrix();
        throw Exception("The shape is not placed");
    }
    TFlashMovie movie;
};

TEST(PenStrokes, CosmeticPensKeepTheirPixelsUnderAFitAndGeometricOnesScaleWithIt) {
    // Recorded at 288 dots per inch and fitted to a stage of 96: a third of the device's pixels.
    struct Case {
        uint32_t style;
        int32_t width;
        std::initializer_list<int32_t> user;
        std::vector<uint8_t> dashes;
        int pixels;
    };
    const Case cases[] = {
        {PS_SOLID, 1, {}, {}, 1},
        {PS_DASH, 1, {}, {18, 6}, 1},
        {PS_DOT, 0, {}, {3, 3}, 1},
        {PS_DASHDOT, 1, {}, {9, 6, 3, 6}, 1},
        {PS_DASHDOTDOT, 1, {}, {9, 3, 3, 3, 3, 3}, 1},
        // A user style's lengths are logical, as a geometric pen's width is, and never below a pixel.
        {PS_USERSTYLE, 1, {6, 2}, {2, 1}, 1},
        {PS_GEOMETRIC | PS_SOLID, 9, {}, {}, 3},
        {PS_GEOMETRIC | PS_USERSTYLE, 6, {12, 6}, {4, 2}, 2},
    };
    for (const Case& c : cases) {
        EmfWriter out;
        ExtPen(out, c.style, c.width, c.user);
        out.Add(EMR_MOVETOEX, {30, 30});
        out.Add(EMR_LINETO, {870, 30});
        Fitted fitted(OnDevice(out, {900, 600}, {1920, 1080}, {169, 95}), {300, 200});
        TFlashShape& line = fitted.Shape(0);
        ASSERT_EQ(line.LineStyles().size(), 1u) << c.style;
        EXPECT_EQ(line.LineStyles()[0]->Width, 20 * c.pixels) << c.style;
        EXPECT_EQ(line.GetXMax(), 290) << "in pixels of the stage " << c.style;
        std::vector<uint8_t> dashes;
        if (line.IsDashed())
            for (int i = 0; i < line.DashPattern().GetCount(); ++i) dashes.push_back(line.DashPattern().GetItem(i));
        EXPECT_EQ(dashes, c.dashes) << c.style;
    }
}

TEST(PenStrokes, AUserStyleOfLengthsBetweenPixelsKeepsItsDashesWithinHalfAPixelOfWhereTheyFall) {
    // Seven and three units at a third of a pixel each: dashes of two and a third pixels, gaps of one.
    EmfWriter out;
    ExtPen(out, PS_GEOMETRIC | PS_USERSTYLE, 3, {7, 3});
    out.Add(EMR_MOVETOEX, {30, 30});
    out.Add(EMR_LINETO, {870, 30});
    Fitted fitted(OnDevice(out, {900, 600}, {1920, 1080}, {169, 95}), {300, 200});
    TFlashShape& line = fitted.Shape(0);
    ASSERT_TRUE(line.IsDashed());
    const TFlashLineStyle& pattern = line.DashPattern();
    ASSERT_EQ(pattern.GetCount() % 2, 0);
    // The pattern repeats: its ends, laid end to end for as long as the line, keep near the exact ones.
    int end = 0;
    for (int i = 0; i < 2 * 280; ++i) {
        end += pattern.GetItem(i % pattern.GetCount());
        const double exact = (i / 2) * (7 / 3.0 + 1) + (i % 2 == 0 ? 7 / 3.0 : 7 / 3.0 + 1);
        ASSERT_NEAR(end, exact, 0.5 + 1e-9) << "entry " << i;
    }
}

TEST(PenStrokes, BelowVersion8DashesThatEndFlatMakeRoomForTheRoundEndsThePlayerGivesThem) {
    // Recorded at 288 dots per inch and fitted to a stage of 96, as above. A round end reaches half the width past
    // a dash: alone, the dash is drawn a width shorter and half a width on from its point; under gaps of the
    // background, whose ends reach as far into the dashes, the gaps are drawn shorter and half a width back.
    struct Case {
        bool transparent;
        uint32_t style;
        int32_t width;
        std::initializer_list<int32_t> user;
        std::vector<uint8_t> dashes;
        int along;
    };
    const Case cases[] = {
        {true, PS_DOT, 1, {}, {2, 4}, 10},
        {true, PS_DASHDOT, 1, {}, {8, 7, 2, 7}, 10},
        // A dash or gap of one pixel cannot be shorter.
        {true, PS_USERSTYLE, 1, {6, 2}, {1, 2}, 10},
        {true, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH, 6, {}, {16, 8}, 20},
        {false, PS_DOT, 1, {}, {4, 2}, -10},
        {false, PS_USERSTYLE, 1, {6, 2}, {2, 1}, -10},
        {false, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH, 6, {}, {20, 4}, -20},
        // Round and square ends are the player's own.
        {true, PS_GEOMETRIC | PS_DASH, 9, {}, {18, 6}, 0},
        {false, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_DASH, 9, {}, {18, 6}, 0},
    };
    for (const Case& c : cases) {
        EmfWriter out;
        if (c.transparent) out.Add(EMR_SETBKMODE, {TRANSPARENT});
        ExtPen(out, c.style, c.width, c.user);
        out.Add(EMR_MOVETOEX, {30, 30});
        out.Add(EMR_LINETO, {870, 30});
        Fitted fitted(OnDevice(out, {900, 600}, {1920, 1080}, {169, 95}), {300, 200}, 7);
        TFlashShape& line = fitted.Shape(0);
        ASSERT_TRUE(line.IsDashed()) << c.style;
        std::vector<uint8_t> dashes;
        for (int i = 0; i < line.DashPattern().GetCount(); ++i) dashes.push_back(line.DashPattern().GetItem(i));
        EXPECT_EQ(dashes, c.dashes) << c.transparent << " " << c.style;
        EXPECT_EQ(fitted.PlacementOf(0).GetRec().TranslateX, c.along) << c.transparent << " " << c.style;
    }
}

TEST(PenStrokes, StrokesStandHalfAPixelOffTheirPointsAsThePlatformDrawsThem) {
    // Widths in pixels, and the twips that a stroke of each moves right and down: an odd width around the points'
    // pixels, an even one on the pixels that end a pixel past them.
    for (const auto& [width, offset] : {std::pair{1, 10}, {2, 20}, {3, 10}, {4, 20}}) {
        EmfWriter out;
        out.Add(EMR_CREATEPEN, {1, PS_SOLID, width, 0, 0});
        out.Add(EMR_SELECTOBJECT, {1});
        out.Add(EMR_RECTANGLE, {10, 10, 100, 80});
        out.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_PEN)});
        out.Add(EMR_RECTANGLE, {10, 10, 100, 80});
        Fitted fitted(OnDevice(out, {400, 300}), {400, 300});
        const auto& stroked = fitted.PlacementOf(0).GetRec();
        EXPECT_EQ(stroked.TranslateX, offset) << width;
        EXPECT_EQ(stroked.TranslateY, offset) << width;
        EXPECT_EQ(fitted.PlacementOf(1).GetRec().TranslateX, 0) << "a fill stands on its points";
    }
}

TEST(PenStrokes, GeometricPensKeepTheirEndsAndBends) {
    const auto bar = [](uint32_t cap, uint32_t join) {
        EmfWriter out;
        ExtPen(out, PS_GEOMETRIC | cap | join, 40);
        out.Add(EMR_POLYLINE, {0, 0, 0, 0, 3, 60, 40, 60, 140, 160, 140});
        return OnDevice(out, {400, 300});
    };
    // Version 8's line styles carry flat ends and a bevel.
    Fitted extended(bar(PS_ENDCAP_FLAT, PS_JOIN_BEVEL), {400, 300});
    ASSERT_EQ(extended.Shape(0).LineStyles().size(), 1u);
    const auto* style = dynamic_cast<const swf::TSWFLineStyle2*>(extended.Shape(0).LineStyles()[0].get());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->StartCapStyle, 1);
    EXPECT_EQ(style->EndCapStyle, 1);
    EXPECT_EQ(style->JoinStyle, 1);
    EXPECT_TRUE(extended.Shape(0).ExtendedTag);
    // Older players round every line, and some of version 8 bevel a miter: the stroke is filled pieces then, two
    // edges and the bend, whose ends stop at the points or go on half the width past them.
    struct Case {
        int version;
        uint32_t cap, join;
        int top, right;
    };
    for (const Case& c :
         {Case{7, PS_ENDCAP_FLAT, PS_JOIN_BEVEL, 40, 160}, Case{7, PS_ENDCAP_SQUARE, PS_JOIN_MITER, 20, 180},
          Case{8, PS_ENDCAP_FLAT, PS_JOIN_MITER, 40, 160}}) {
        Fitted fitted(bar(c.cap, c.join), {400, 300}, uint8_t(c.version));
        TFlashShape& shape = fitted.Shape(0);
        EXPECT_EQ(shape.FillStyles().size(), 3u) << c.version << " " << c.cap;
        for (const auto& record : shape.Records()) {
            if (const auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record)) {
                EXPECT_EQ(change->LineStyle.value_or(0), 0) << c.version;
            }
        }
        EXPECT_EQ(shape.GetYMin(), c.top) << c.version << " " << c.cap;
        EXPECT_EQ(shape.GetXMax(), c.right) << c.version << " " << c.cap;
        EXPECT_EQ(shape.GetXMin(), 40) << c.version;
        EXPECT_EQ(shape.GetYMax(), 160) << c.version;
    }
}

TEST(PenStrokes, AWindingPathStrokedInPiecesKeepsItsBrushInTheFillOfItsInnerLoop) {
    // A square with a smaller loop inside, filled by the winding rule, stroked by a pen whose bends the player
    // cannot draw: the inner loop's fill of its own is a copy of the brush, whatever pieces the stroke adds.
    for (const auto& [version, join] : {std::pair{7, PS_JOIN_BEVEL}, {8, PS_JOIN_MITER}}) {
        EmfWriter out;
        ExtPen(out, PS_GEOMETRIC | PS_ENDCAP_FLAT | join, 4);
        out.Add(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, int32_t(clRed), 0});
        out.Add(EMR_SELECTOBJECT, {2});
        out.Add(EMR_SETPOLYFILLMODE, {WINDING});
        out.Add(EMR_BEGINPATH, {});
        for (const auto& [near, far] : {std::pair{10, 100}, {30, 60}}) {
            out.Add(EMR_MOVETOEX, {near, near});
            for (const auto& [x, y] : {std::pair{far, near}, {far, far}, {near, far}}) out.Add(EMR_LINETO, {x, y});
            out.Add(EMR_CLOSEFIGURE, {});
        }
        out.Add(EMR_ENDPATH, {});
        out.Add(EMR_STROKEANDFILLPATH, {0, 0, 110, 110});
        Fitted fitted(OnDevice(out, {400, 300}), {400, 300}, uint8_t(version));
        TFlashShape& shape = fitted.Shape(0);
        ASSERT_GT(shape.FillStyles().size(), 2u) << version << ": the stroke is drawn in pieces";
        std::optional<uint16_t> inner;
        for (const auto& record : shape.Records())
            if (const auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record);
                change && change->MoveTo && *change->MoveTo == TPoint{600, 600})
                inner = change->FillStyle1;
        ASSERT_TRUE(inner) << version;
        ASSERT_GE(*inner, 1);
        ASSERT_LE(*inner, shape.FillStyles().size());
        const auto* fill = dynamic_cast<const swf::TSWFColorFill*>(shape.FillStyles()[*inner - 1].get());
        ASSERT_NE(fill, nullptr) << version;
        EXPECT_EQ(fill->Color.GetRGBA(), swf::ColorToSWFRGBA(clRed, 255)) << version;
    }
}

TEST(PenStrokes, TextUnderAnUnequalFitHasTheHeightOfTheStage) {
    // A device of pixels taller than wide: the drawing is fitted a little narrower and a good deal taller.
    TMetafileCanvas canvas({400, 300});
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -30;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(20, 20, u"Quartz");
    const TMetafile recorded = canvas.Finish();
    Bytes emf(recorded.Data().begin(), recorded.Data().end());
    for (const auto& [offset, value] : {std::pair{32, 9999}, {36, 8999}, {72, 1280}, {76, 800}, {80, 320}, {84, 240}})
        Store<int32_t>(emf.data() + offset, value);
    Fitted fitted(TMetafile(std::move(emf)), {378, 340});
    ASSERT_EQ(fitted.movie.Texts().Count(), 1);
    // Thirty device pixels are 34 of the stage: the glyphs take their size there, and nothing scales them.
    EXPECT_EQ(fitted.movie.Texts().GetItem(0).GetTextHeight(), 34);
    for (TFlashPlaceObject* placement : fitted.Placements())
        EXPECT_FALSE(placement->Tag().GetMatrix().GetRec().HasScale);
}

}  // namespace
}  // namespace reelpost::movie
