#include <gmock/gmock.h>

#include <QTest>
#include <QWidget>

#include "platform/base/scope_exit.h"
#include "vector_view_fixtures.h"

namespace reelpost::image {
namespace {

constexpr TColor kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TVectObject Shape(TVectObjectKind kind, TRect rect, TColor pen = kRed) {
    TVectObject record;
    record.Kind = kind;
    record.SetRect(rect);
    record.PenColor = pen;
    return record;
}

constexpr TRGB kWhite{.B = 255, .G = 255, .R = 255};

TEST(VectorViewDrawing, DrawsAnOpaqueBoxWithPenAndBrush) {
    DrawnView shown;
    TVectObject box = Shape(vokBox, {20, 20, 80, 60});
    box.BrushColor = kBlue;
    box.BrushStyle = bsSolid;
    shown.view->SetObjAntialias(false);
    shown.Add(std::move(box));
    EXPECT_EQ(shown.At(20, 40), Rgb(kRed));
    EXPECT_EQ(shown.At(50, 40), Rgb(kBlue));
    EXPECT_EQ(shown.At(90, 40), kWhite);
    EXPECT_EQ(shown.view->DrawnObjectsCount(), 1);
}

TEST(VectorViewDrawing, StretchesABitmapObjectOverItsRectangle) {
    DrawnView shown;
    TRasterBitmap green(2, 2, ra24RGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) green.SetPixelRGB(x, y, {.B = 0, .G = 200, .R = 0});
    // A shadow takes the object through the layer, whose coverage must be the image's and not its colours.
    for (const auto& [transparency, shadowed] : {std::pair{255, false}, {128, false}, {255, true}, {128, true}}) {
        SCOPED_TRACE(testing::Message() << transparency << (shadowed ? " shadowed" : ""));
        TVectObject record = Shape(vokBitmap, {100, 20, 139, 59});
        record.Transparency = transparency;
        record.SoftShadow->Enabled = shadowed;
        const int h = shown.Add(std::move(record));
        shown.view->SetObjectBitmap(h, &green);
        // Over white, or over its own shadow, the green stands out from the red by the image's opacity.
        const TRGB at = shown.At(120, 40);
        EXPECT_NEAR(at.G - at.R, 200 * transparency / 255, shadowed ? 15 : 2);
        if (!shadowed) {
            EXPECT_NEAR(at.R, 255 - transparency, 2);
        }
        EXPECT_EQ(shown.At(150, 40), kWhite);
        shown.view->RemoveAllObjects();
    }
}

TEST(VectorViewEditing, TheEditorFollowsItsObjectWhenTheViewScrolls) {
    DrawnView shown({200, 150}, {600, 450});
    TVectObject text = Shape(vokText, {100, 80, 180, 110});
    const int h = shown.Add(std::move(text));
    shown.view->StartTextEdit(h);
    ASSERT_TRUE(shown.view->IsEditingText());
    EXPECT_EQ(shown.view->TextEditor().geometry().topLeft(), QPoint(100, 80));
    shown.view->SetViewXY(40, 30);
    EXPECT_EQ(shown.view->TextEditor().geometry().topLeft(), QPoint(60, 50));
}

TEST(VectorViewDrawing, BlendsTranslucentBoxesAndShadowsThemThroughTheLayer) {
    for (const bool shadowed : {false, true}) {
        SCOPED_TRACE(shadowed);
        DrawnView shown;
        TVectObject box = Shape(vokBox, {20, 20, 80, 60}, kBlue);
        box.BrushColor = kBlue;
        box.BrushStyle = bsSolid;
        box.Transparency = shadowed ? 255 : 128;
        box.SoftShadow->Enabled = shadowed;
        box.SoftShadow->OffsetX = box.SoftShadow->OffsetY = 6;
        shown.Add(std::move(box));
        const TRGB inside = shown.At(50, 40);
        EXPECT_EQ(inside.B, 255);
        EXPECT_NEAR(inside.R, shadowed ? 0 : 127, 2);
        // The shadow darkens what lies below and right of the box, and nothing far away.
        EXPECT_EQ(shown.At(84, 64).G < 250, shadowed);
        EXPECT_EQ(shown.At(150, 120), kWhite);
    }
}

TEST(VectorViewDrawing, HighlighterMultipliesTheImageByItsColour) {
    DrawnView shown;
    TVectObject marker = Shape(vokBox, {10, 10, 50, 30});
    marker.Highlight = true;
    marker.BrushColor = RGB(255, 255, 0);
    shown.Add(std::move(marker));
    EXPECT_EQ(shown.At(30, 20), Rgb(RGB(255, 255, 0)));
    EXPECT_EQ(shown.At(70, 20), kWhite);
}

TEST(VectorViewDrawing, EndShapesPointTheSameWayWhateverTheDirection) {
    // The arrow heads lie inside the segment, for a horizontal line as for one a pixel off it.
    for (const int dy : {0, 1}) {
        SCOPED_TRACE(dy);
        DrawnView shown;
        shown.view->SetObjAntialias(false);
        TVectObject line = Shape(vokLine, {40, 70, 160, 70 + dy});
        line.StartShape = line.EndShape = 2;
        line.ShapeWidth = 16;
        line.ShapeHeight = 20;
        line.BrushColor = kRed;
        line.BrushStyle = bsSolid;
        shown.Add(std::move(line));
        EXPECT_EQ(shown.At(55, 66), Rgb(kRed));
        EXPECT_EQ(shown.At(145, 66 + dy), Rgb(kRed));
        EXPECT_EQ(shown.At(34, 70), kWhite);
        EXPECT_EQ(shown.At(166, 70 + dy), kWhite);
    }
}

TEST(VectorViewDrawing, PlaceholdersAndDegenerateShapes) {
    DrawnView shown;
    shown.view->SetObjAntialias(false);
    TVectObject empty_bitmap = Shape(vokBitmap, {10, 10, 50, 50});
    empty_bitmap.BitmapIndex = -1;
    shown.Add(std::move(empty_bitmap));
    EXPECT_EQ(shown.At(30, 30), Rgb(kRed));

    TVectObject point_polyline = Shape(vokPolyline, {100, 10, 140, 50});
    point_polyline.PolyPoints = {{5, 5}, {5, 5}};
    point_polyline.PolyBase = {5, 5, 5, 5};
    shown.Add(std::move(point_polyline));
    EXPECT_EQ(shown.At(100, 10), kWhite);
    EXPECT_EQ(shown.At(140, 50), kWhite);
}

TEST(VectorViewDrawing, MapsPolylinePointsThroughTheBaseRectangle) {
    DrawnView shown;
    shown.view->SetObjAntialias(false);
    TVectObject polygon = Shape(vokPolyline, {20, 20, 120, 120});
    polygon.PolyPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    polygon.PolyBase = {0, 0, 10, 10};
    polygon.PolyClosed = true;
    polygon.BrushColor = kBlue;
    polygon.BrushStyle = bsSolid;
    const int handle = shown.Add(std::move(polygon));
    EXPECT_EQ(shown.At(70, 70), Rgb(kBlue));
    EXPECT_EQ(shown.At(130, 70), kWhite);
    EXPECT_THAT(shown.view->GetObjectRecord(handle)->ScreenPoints,
                testing::ElementsAre(TPoint{20, 20}, TPoint{120, 20}, TPoint{120, 120}, TPoint{20, 120}));
}

TEST(VectorViewDrawing, RulersWithTicksBelowAPixelStillDraw) {
    DrawnView shown;
    shown.view->SetObjAntialias(false);
    for (const TRasterUnits unit : {rauNANOMETERS, rauCENTIMETERS}) {
        TVectObject ruler = Shape(vokRuler, {10, 100, 190, 100});
        ruler.RulerType = 0;
        ruler.RulerUnit = unit;
        shown.Add(std::move(ruler));
    }
    EXPECT_EQ(shown.At(100, 100), Rgb(kRed));

    // A ruler far longer than the window draws the ticks in sight, and spends nothing on the others.
    DrawnView long_ruler;
    long_ruler.view->SetObjAntialias(false);
    long_ruler.view->SetDpi(100, 100);
    TVectObject ruler = Shape(vokRuler, {0, 100, 2000000000, 100});
    ruler.RulerType = 0;
    ruler.RulerUnit = rauINCHES;
    long_ruler.Add(std::move(ruler));
    // Ticks every tenth of an inch, ten pixels apart: the one at 50 reaches 6 pixels above the line.
    EXPECT_EQ(long_ruler.At(50, 95), Rgb(kRed));
    EXPECT_EQ(long_ruler.At(55, 95), kWhite);
}

TEST(VectorViewDrawing, MeasuresFormatTheirNumbersWithoutTheLocale) {
    TImageVectorView view;
    view.SetDpi(96, 96);
    view.SetFloatDigits(3);
    EXPECT_EQ(view.FormatMeasure(2.5, rauCENTIMETERS), u"2.500 cm");
    EXPECT_EQ(view.FormatMeasure(1, rauMETERS), u"1.000 mt");
    EXPECT_NEAR(1 / (10 * view.UnitScaleX(rauCENTIMETERS)), 96 / 25.4, 1e-9);
}

struct ZoomProbe : TVectCustomObject {
    explicit ZoomProbe(std::vector<std::pair<double, double>>& seen) : seen(seen) {}
    void SaveToStream(TStream&) override {}
    void LoadFromStream(TStream&) override {}
    std::unique_ptr<TVectCustomObject> Clone() const override { return std::make_unique<ZoomProbe>(*this); }
    void Draw(TBitmap&, int, int, int, int, double zoom_x, double zoom_y, bool) override {
        seen.emplace_back(zoom_x, zoom_y);
    }
    std::vector<std::pair<double, double>>& seen;
};

TEST(VectorViewDrawing, CustomObjectsGetTheHorizontalZoomFirst) {
    DrawnView shown;
    std::vector<std::pair<double, double>> seen;
    TVectObject custom = Shape(vokCustom, {0, 0, 20, 20});
    custom.CustomObject = std::make_unique<ZoomProbe>(seen);
    shown.Add(std::move(custom));
    shown.view->SetZoomX(200);
    shown.view->SetZoomY(100);
    shown.view->SetViewXY(0, 0);
    shown.At(0, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(2.0, 1.0));
}

TEST(VectorViewDrawing, InvisibleAndSuppressedObjectsAreNotDrawn) {
    DrawnView shown;
    TVectObject box = Shape(vokBox, {20, 20, 80, 60});
    box.BrushColor = kBlue;
    box.BrushStyle = bsSolid;
    box.Flags = {vofSelectable};
    shown.Add(std::move(box));
    EXPECT_EQ(shown.At(50, 40), kWhite);
    shown.view->GetObjectRecord(0)->Flags = kAllObjectFlags;
    shown.view->SuppressObjectDrawing = true;
    EXPECT_EQ(shown.At(50, 40), kWhite);
    shown.view->SuppressObjectDrawing = false;
    EXPECT_EQ(shown.At(50, 40), Rgb(kBlue));
}

// Hit testing and grips.

TEST(VectorViewHitTesting, FindsTheNearestObjectWithinTheTolerance) {
    DrawnView shown;
    TImageVectorView& view = *shown.view;
    TVectObject lower = Shape(vokBox, {10, 10, 60, 60}), upper = Shape(vokBox, {40, 40, 90, 90});
    lower.BrushStyle = upper.BrushStyle = bsSolid;
    const int a = shown.Add(std::move(lower)), b = shown.Add(std::move(upper));
    double distance = 0;
    EXPECT_EQ(view.FindObjectAt(50, 50, false, distance), b);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(view.FindObjectAt(20, 20, false, distance), a);
    EXPECT_EQ(view.FindObjectAt(150, 140, false, distance), b);
    view.HitTolerance = 10;
    EXPECT_EQ(view.FindObjectAt(150, 140, false, distance), TImageVectorView::kNoObject);
    EXPECT_EQ(view.FindObjectAt(95, 95, false, distance), b);
    EXPECT_EQ(view.FindObjectAtClient(95, 95, distance), b);
}

TEST(VectorViewHitTesting, MeasuresDistancesByKind) {
    TImageVectorView view;
    TVectObject open_box = Shape(vokBox, {10, 10, 50, 50});
    TVectObject filled_box = Shape(vokBox, {10, 10, 50, 50});
    filled_box.BrushStyle = bsSolid;
    TVectObject thick_line = Shape(vokLine, {0, 0, 100, 0});
    thick_line.PenWidth = 6;
    TVectObject ellipse = Shape(vokEllipse, {0, 0, 100, 100});
    // A stranger's file may hold an ellipse of six hundred million pixels, whose measure must not take a segment
    // for each of its pixels.
    constexpr int kHuge = 600000000;
    TVectObject huge_ellipse = Shape(vokEllipse, {0, 0, kHuge, kHuge});
    TVectObject huge_disc = Shape(vokEllipse, {0, 0, kHuge, kHuge});
    huge_disc.BrushStyle = bsSolid;
    TVectObject polygon = Shape(vokPolyline, {0, 0, 100, 100});
    polygon.PolyPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    polygon.PolyBase = {0, 0, 10, 10};
    polygon.PolyClosed = true;
    polygon.BrushStyle = bsSolid;
    const struct {
        const TVectObject* record;
        TPoint at;
        double distance;
    } cases[] = {
        {&open_box, {30, 30}, 20},
        {&open_box, {30, 10}, 0},
        {&filled_box, {30, 30}, 0},
        {&thick_line, {50, 2}, 0},
        {&thick_line, {50, 10}, 7},
        {&ellipse, {50, 0}, 0},
        {&polygon, {50, 50}, 0},
        {&polygon, {50, 110}, 10},
        {&huge_ellipse, {kHuge / 2, 1000}, 1000},
        {&huge_disc, {kHuge / 2, kHuge / 3}, 0},
        {&huge_disc, {kHuge / 2, -1000}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.record->Kind) << " at " << c.at.X << "," << c.at.Y);
        EXPECT_NEAR(view.ObjectDistance(*c.record, c.at.X, c.at.Y), c.distance, c.distance / 1000 + 1.0);
    }
    view.SelectBoxInterior = true;
    EXPECT_EQ(view.ObjectDistance(open_box, 30, 30), 0);
    EXPECT_EQ(view.ObjectDistance(Shape(vokNone, {0, 0, 5, 5}), 1, 1), -1);
}

TEST(VectorViewHitTesting, AnswersTheGripsOfSelectedObjects) {
    DrawnView shown;
    TImageVectorView& view = *shown.view;
    const int line = shown.Add(Shape(vokLine, {10, 10, 60, 10}));
    TVectObject box_record = Shape(vokBox, {100, 20, 160, 80});
    const int box = shown.Add(std::move(box_record));
    TVectObject angle_record = Shape(vokAngle, {0, 100, 60, 140});
    angle_record.AnglePoints = {TPoint{10, 140}, TPoint{40, 110}, TPoint{70, 140}};
    const int angle = shown.Add(std::move(angle_record));
    view.SelectObject(line);
    view.SelectObject(box);
    view.SelectObject(angle);
    const struct {
        TPoint at;
        int place, grip;
    } cases[] = {
        {{10, 10}, 0, 1},  {{60, 10}, 0, 2},   {{35, 10}, 0, 3},   {{100, 20}, 1, 1},  {{160, 80}, 1, 2},
        {{160, 20}, 1, 4}, {{100, 80}, 1, 5},  {{100, 50}, 1, 6},  {{160, 50}, 1, 7},  {{130, 20}, 1, 8},
        {{130, 80}, 1, 9}, {{10, 140}, 2, 10}, {{40, 110}, 2, 11}, {{70, 140}, 2, 12}, {{180, 140}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
        int grip = -1;
        EXPECT_EQ(view.SelectionGripAt(c.at.X, c.at.Y, grip), c.place);
        EXPECT_EQ(grip, c.grip);
    }
    view.Unselect(angle);
    int grip = -1;
    EXPECT_EQ(view.SelectionGripAt(190, 140, grip), TImageVectorView::kNoGripObject);
    EXPECT_EQ(grip, 0);
    view.GetObjectRecord(box)->Flags = {vofSelectable, vofVisible, vofMovable};
    EXPECT_EQ(view.SelectionGripAt(160, 80, grip), 1);
    EXPECT_EQ(grip, 3);
}

TEST(VectorViewHitTesting, DrawsGripsOnTheScreenButNotIntoFlattenedImages) {
    DrawnView shown;
    TImageVectorView& view = *shown.view;
    view.SelectObject(shown.Add(Shape(vokBox, {50, 50, 100, 100})));
    // The grip at the top left corner reaches outside the box.
    EXPECT_NE(shown.At(47, 47), kWhite);
    TBitmap flat(200, 150, pf24bit);
    flat.Canvas().Brush = {.Color = clWhite, .Style = bsSolid};
    flat.Canvas().FillRect({0, 0, 200, 150});
    view.DrawObjectsOnBitmap(flat, /*draw_boxes=*/false);
    EXPECT_EQ(flat.Canvas().Pixel(47, 47), clWhite);
    EXPECT_EQ(flat.Canvas().Pixel(50, 70), kRed);
}

}  // namespace
}  // namespace reelpost::image

namespace reelpost::image {
namespace {

/// How many pixels of a row are neither white nor the pen's red.
int ShadedPixels(DrawnView& shown, int y) {
    int shaded = 0;
    for (int x = 0; x < 200; ++x) {
        const TRGB c = shown.At(x, y);
        shaded += !(c == kWhite) && !(c == Rgb(kRed));
    }
    return shaded;
}

TEST(VectorViewDrawing, SupersamplesTheObjectsWhereSmoothDrawingIsNotAllowed) {
    GdiplusAllowed = false;
    const ScopeExit allow([] { GdiplusAllowed = true; });
    for (const bool supersampled : {false, true}) {
        SCOPED_TRACE(supersampled);
        DrawnView shown;
        shown.view->SetObjectDrawFlag(supersampled);
        TVectObject ellipse = Shape(vokEllipse, {20, 20, 120, 100});
        ellipse.BrushColor = kRed;
        ellipse.BrushStyle = bsSolid;
        shown.Add(std::move(ellipse));
        // Drawn at twice the size and reduced, the curved edge takes shades between red and white.
        EXPECT_EQ(ShadedPixels(shown, 30) > 0, supersampled);
        EXPECT_EQ(shown.At(70, 60), Rgb(kRed));
        EXPECT_EQ(shown.At(150, 60), kWhite);
    }
}

}  // namespace
}  // namespace reelpost::image
