#include <gmock/gmock.h>

#include "bmp_picture.h"
#include "built_movie.h"
#include "movie/flash_image.h"
#include "movie/shape.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

using namespace swf;

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000, kHalfGreen = 0x8000FF00;

TFlashShape& AddShape(TFlashMovie& movie, uint16_t id = 1) {
    auto shape = std::make_unique<TFlashShape>(&movie);
    shape->SetCharacterId(id);
    return static_cast<TFlashShape&>(movie.AddObject(std::move(shape)));
}

struct Dash {
    int drawn = 0, moves = 0, gaps = 0;
    std::vector<int> lengths;
};

/// The outline records that follow the last record selecting line style `line`, drawn or skipped.
Dash DashesOf(const ShapeRecords& records, uint16_t line, uint16_t gap_line = 0) {
    Dash dash;
    uint16_t current = 0;
    for (const TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record)) {
            if (change->LineStyle) current = *change->LineStyle;
            dash.moves += change->MoveTo.has_value() && current == line;
        } else if (const auto* edge = std::get_if<TSWFStraightEdgeRecord>(&record)) {
            if (current == line) {
                ++dash.drawn;
                dash.lengths.push_back(static_cast<int>(std::lround(std::hypot(edge->X, edge->Y))));
            }
            dash.gaps += gap_line != 0 && current == gap_line;
        }
    }
    return dash;
}

TEST(Shape, WritesTheTagThatItsColoursNeed) {
    TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
    TFlashShape& opaque = AddShape(movie, 1);
    opaque.AddSolidFill(kRed);
    opaque.Edges().Rectangle(100, 100);
    opaque.CalcBounds();
    EXPECT_EQ(opaque.MinVersion(), 2);
    TFlashShape& translucent = AddShape(movie, 2);
    translucent.AddSolidFill(kHalfGreen);
    EXPECT_EQ(translucent.MinVersion(), 3);

    auto reader = test::ReadBack(movie);
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader->Tags) codes.push_back(entry.Code);
    EXPECT_THAT(codes, testing::ElementsAre(22, 32, 0));
    auto& tag = test::FirstTag<TSWFDefineShape>(*reader);
    EXPECT_EQ(tag.ShapeId, 1);
    EXPECT_EQ(tag.ShapeBounds.GetRect(), (TRect{0, 0, 100, 100}));
    ASSERT_EQ(tag.FillStyles.size(), 1u);
    EXPECT_EQ(static_cast<TSWFColorFill&>(*tag.FillStyles[0]).Color.GetRGBA(), kRed);
}

TEST(Shape, GrowsTheWrittenBoundsByHalfTheWidestLine) {
    TFlashMovie movie(0, 0, 2000, 2000, 12, scPix);
    TFlashShape& shape = AddShape(movie);
    shape.SetLineStyle(2, kBlue);
    shape.Edges().MoveTo(10, 10);
    shape.Edges().Rectangle(20, 10);
    shape.CalcBounds();
    EXPECT_EQ(shape.LineStyles()[0]->Width, 40);
    EXPECT_EQ(shape.GetWidth(false), 20);
    EXPECT_EQ(shape.GetWidth(true), 400);
    auto reader = test::ReadBack(movie);
    EXPECT_EQ(test::FirstTag<TSWFDefineShape>(*reader).ShapeBounds.GetRect(), (TRect{180, 180, 620, 420}));
    EXPECT_EQ(shape.Bounds().GetRect(), (TRect{200, 200, 600, 400}));
}

TEST(Shape, SelectsStylesWhereTheyStand) {
    TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
    TFlashShape& shape = AddShape(movie);
    TSWFFillStyle& first = shape.AddSolidFill(kRed);
    shape.AddSolidFill(kBlue);
    EXPECT_EQ(shape.Fill1Style(), 2);
    shape.AddFillStyle(first);
    EXPECT_EQ(shape.Fill1Style(), 1);
    EXPECT_EQ(std::get<TSWFStyleChangeRecord>(shape.Records()[0]).FillStyle1, 1);
    TSWFColorFill stranger;
    EXPECT_THROW(shape.AddFillStyle(stranger), Exception);

    shape.Edges().Rectangle(10, 10);
    shape.Edges().MoveTo(50, 50);
    shape.StylesOnLastRecord = true;
    shape.SetLineStyle(1, kRed);
    EXPECT_FALSE(std::get<TSWFStyleChangeRecord>(shape.Records()[0]).LineStyle);
    EXPECT_EQ(shape.LastStyleChange()->LineStyle, 1);
}

TEST(Shape, SpreadsGradientsOverItsBounds) {
    TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
    TFlashShape& shape = AddShape(movie);
    shape.SetBounds(0, 0, 32768, 16384);
    const std::vector<uint32_t> ten(10, kHalfGreen);
    auto& radial = shape.AddRadialGradientColors(ten, 25, 50);
    EXPECT_EQ(radial.FillType, kRadialFill);
    EXPECT_EQ(radial.Stops.size(), 8u);
    EXPECT_EQ(radial.Stops.back().Ratio, 255);
    EXPECT_FLOAT_EQ(radial.Matrix.GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(radial.Matrix.GetScaleY(), 0.5f);
    EXPECT_EQ(radial.Matrix.GetRec().TranslateX, 8192);
    EXPECT_EQ(radial.Matrix.GetRec().TranslateY, 8192);

    auto& linear = shape.AddLinearGradient(kRed, kBlue, 90);
    EXPECT_NEAR(linear.Matrix.GetScaleX(), 0, 1e-4);
    EXPECT_FLOAT_EQ(linear.Matrix.GetSkewX(), 1.0f);
    EXPECT_FLOAT_EQ(linear.Matrix.GetSkewY(), -0.5f);
    EXPECT_EQ(linear.Stops[1].Ratio, 255);
    EXPECT_EQ(linear.Matrix.GetRec().TranslateX, 16384);
}

TEST(Shape, DashesALineAndLeavesItselfAsItWas) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scPix);
    TFlashShape& shape = AddShape(movie);
    shape.SetLineStyle(1, kRed);
    shape.DashPattern().SetCount(2);
    shape.DashPattern().SetItem(0, 5);
    shape.DashPattern().SetItem(1, 5);
    shape.Edges().MoveTo(0, 0);
    shape.Edges().LineDelta(100, 0);
    const ShapeRecords before = shape.Records();

    auto reader = test::ReadBack(movie);
    const Dash dash = DashesOf(test::FirstTag<TSWFDefineShape>(*reader).Edges, 1);
    EXPECT_EQ(dash.drawn, 10);
    EXPECT_THAT(dash.lengths, testing::Each(100));
    // The start, and the end of every gap.
    EXPECT_EQ(dash.moves, 11);
    EXPECT_EQ(shape.Records().size(), before.size());
    EXPECT_EQ(shape.LineStyles().size(), 1u);
}

TEST(Shape, CarriesADashOnToTheNextEdge) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashShape& shape = AddShape(movie);
    shape.SetLineStyle(20, kRed);
    shape.DashPattern().SetCount(2);
    shape.DashPattern().SetItem(0, 6);  // 120 twips
    shape.DashPattern().SetItem(1, 2);  // 40 twips
    shape.Edges().LineDelta(200, 0);
    shape.Edges().LineDelta(0, 200);
    auto reader = test::ReadBack(movie);
    const Dash dash = DashesOf(test::FirstTag<TSWFDefineShape>(*reader).Edges, 1);
    // 120 dash, 40 gap, 40 of a dash; its other 80 down the next edge, a gap, and 80 of the next dash.
    EXPECT_THAT(dash.lengths, testing::ElementsAre(120, 40, 80, 80));
}

struct Piece {
    TPoint start, delta;
    uint16_t line;
    bool operator==(const Piece&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Piece& p) {
        return out << p.start.X << "," << p.start.Y << "+" << p.delta.X << "," << p.delta.Y << "@" << p.line;
    }
};

/// The straight pieces of an outline, each where it starts, in the line style that draws it.
std::vector<Piece> PiecesOf(const ShapeRecords& records) {
    std::vector<Piece> pieces;
    TPoint at;
    uint16_t line = 0;
    for (const TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record)) {
            if (change->LineStyle) line = *change->LineStyle;
            if (change->MoveTo) at = *change->MoveTo;
        } else if (const auto* edge = std::get_if<TSWFStraightEdgeRecord>(&record)) {
            pieces.push_back({at, {edge->X, edge->Y}, line});
            at = at + TPoint{edge->X, edge->Y};
        }
    }
    return pieces;
}

/// The dashes of line style 1 that reach into `area`.
std::vector<Piece> DashesWithin(const ShapeRecords& records, const TRect& area) {
    std::vector<Piece> found;
    for (const Piece& piece : PiecesOf(records)) {
        const TPoint end = piece.start + piece.delta;
        if (piece.line == 1 && std::max(piece.start.X, end.X) >= area.Left &&
            std::min(piece.start.X, end.X) <= area.Right && std::max(piece.start.Y, end.Y) >= area.Top &&
            std::min(piece.start.Y, end.Y) <= area.Bottom)
            found.push_back(piece);
    }
    return found;
}

/// A shape of red dashes and blue gaps of `pattern` pixels.
TFlashShape& DashedShape(TFlashMovie& movie, std::initializer_list<uint8_t> pattern) {
    TFlashShape& shape = AddShape(movie);
    shape.SetLineStyle(20, kRed);
    shape.GapColor().SetRGBA(kBlue);
    shape.DashPattern().SetCount(uint8_t(pattern.size()));
    int i = 0;
    for (const uint8_t length : pattern) shape.DashPattern().SetItem(i++, length);
    return shape;
}

TEST(Shape, KeepsTheDashesAndGapsOfAShallowLineOnIt) {
    // Each piece rises by just under half a twip.
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashShape& shape = DashedShape(movie, {3});
    shape.Edges().LineDelta(65535, 545);
    auto reader = test::ReadBack(movie);
    const std::vector<Piece> pieces = PiecesOf(test::FirstTag<TSWFDefineShape>(*reader).Edges);
    ASSERT_GT(pieces.size(), 1000u);
    for (const Piece& piece : pieces) EXPECT_NEAR(piece.start.Y, piece.start.X * 545.0 / 65535, 1) << piece.start.X;
    EXPECT_EQ(pieces.back().start + pieces.back().delta, (TPoint{65535, 545}));
}

TEST(Shape, PassesOverTheDashesOutOfSightAndDrawsThoseInSightAsBefore) {
    // An odd pattern swaps dashes and gaps each time round. The outline comes from far away, crosses the area
    // seen, and goes on out of sight along a curve and lines.
    const auto write = [](std::optional<TRect> seen) {
        TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
        TFlashShape& shape = DashedShape(movie, {3, 2, 4});
        shape.SeenArea = seen;
        shape.Edges().MoveTo(-2'000'000, 1000);
        for (int i = 0; i < 40; ++i) shape.Edges().LineDelta(50'001, 3);
        shape.Edges().LineDelta(0, 500'000);
        shape.Edges().CurveDelta(-60'000, 0, 0, -60'000);
        shape.Edges().LineDelta(0, -439'000);
        shape.Edges().LineDelta(50'000, 0);
        auto reader = test::ReadBack(movie);
        return test::FirstTag<TSWFDefineShape>(*reader).Edges;
    };
    const TRect seen{0, 0, 4000, 4000};
    const ShapeRecords all = write(std::nullopt), passed = write(seen);
    const auto drawn = DashesWithin(passed, seen);
    EXPECT_GT(drawn.size(), 20u);
    EXPECT_EQ(drawn, DashesWithin(all, seen));
    EXPECT_GT(all.size(), 100'000u);
    EXPECT_LT(passed.size(), 2'000u);
}

TEST(Shape, DrawsGapsInTheirColourOnEveryWrite) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashShape& shape = AddShape(movie);
    shape.AddSolidFill(kBlue);
    shape.SetLineStyle(20, kRed);
    shape.GapColor().SetRGBA(kHalfGreen);
    shape.DashPattern().SetCount(1);
    shape.DashPattern().SetItem(0, 10);
    shape.Edges().Rectangle(2000, 2000);
    for (int write = 0; write < 2; ++write) {
        auto reader = test::ReadBack(movie);
        auto& tag = test::FirstTag<TSWFDefineShape>(*reader);
        ASSERT_EQ(tag.LineStyles.size(), 2u);
        EXPECT_EQ(tag.LineStyles[1]->Color.GetRGBA(), kHalfGreen);
        EXPECT_EQ(tag.LineStyles[1]->Width, 20);
        const Dash dash = DashesOf(tag.Edges, 1, 2);
        // Each side has five dashes and five gaps; the fill's own copy of the square has no outline.
        EXPECT_EQ(dash.drawn, 4 * 5);
        EXPECT_EQ(dash.gaps, 4 * 5);
        EXPECT_EQ(DashesOf(tag.Edges, 0).drawn, 4);
    }
}

TEST(Shape, DashesCurvesAlongTheCurve) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashShape& shape = AddShape(movie);
    shape.SetLineStyle(20, kRed);
    shape.DashPattern().SetCount(2);
    shape.DashPattern().SetItem(0, 10);
    shape.DashPattern().SetItem(1, 10);
    shape.Edges().MoveTo(0, 0);
    shape.Edges().CurveDelta(2000, 0, 0, 2000);
    auto reader = test::ReadBack(movie);
    const ShapeRecords& edges = test::FirstTag<TSWFDefineShape>(*reader).Edges;
    int pieces = 0;
    TPoint end;
    for (const TSWFShapeRecord& record : edges) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo)
            end = *change->MoveTo;
        if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) end = end + TPoint{line->X, line->Y};
        if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record)) {
            end = end + TPoint{curve->ControlX + curve->AnchorX, curve->ControlY + curve->AnchorY};
            ++pieces;
        }
        if (!std::holds_alternative<TSWFStyleChangeRecord>(record)) {
            // Every piece ends on the curve (x, y) = (2000 (1 - (1 - t)^2), 2000 t^2).
            const double t = std::sqrt(std::max(0.0, end.Y / 2000.0));
            EXPECT_NEAR(end.X, 2000 * (1 - (1 - t) * (1 - t)), 30) << end.X << "," << end.Y;
        }
    }
    // The curve is about 2300 twips long: some 11 dashes of 200 twips and gaps between them.
    EXPECT_GE(pieces, 5);
    EXPECT_NEAR(end.X, 2000, 30);
    EXPECT_NEAR(end.Y, 2000, 30);
}

TEST(Shape, ReadsItselfFromXml) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scPix);
    TFlashShape& shape = AddShape(movie, 3);
    TXMLReadWriteSettings settings;
    shape.ReadFromXML(ParseXml(R"(<Shape IDStr="box">
        <LinearGradient Angle="45"><Stop Color="#FF0000"/><Stop Ratio="200" Color="#800000FF"/></LinearGradient>
        <LineStyle Width="2" Color="#00FF00" BgColor="#000000" Ext="4, 2,1"/>
        <Edges><Rectangle Width="50" Height="40"/></Edges>
    </Shape>)"),
                      settings);
    EXPECT_EQ(movie.NameList.at("box"), 3);
    EXPECT_EQ(shape.Bounds().GetRect(), (TRect{0, 0, 1000, 800}));
    ASSERT_EQ(shape.FillStyles().size(), 1u);
    const auto& gradient = static_cast<const TSWFGradientFill&>(*shape.FillStyles()[0]);
    ASSERT_EQ(gradient.Stops.size(), 2u);
    EXPECT_EQ(gradient.Stops[0].Ratio, 0);
    EXPECT_EQ(gradient.Stops[1].Ratio, 200);
    EXPECT_EQ(shape.MinVersion(), 3);
    EXPECT_EQ(shape.LineStyles()[0]->Width, 40);
    ASSERT_EQ(shape.DashPattern().GetCount(), 3);
    EXPECT_EQ(shape.DashPattern().GetItem(2), 1);

    TFlashShape& given = AddShape(movie, 4);
    given.ReadFromXML(ParseXml(R"(<Shape XMin="1" YMin="2" XMax="30" YMax="40" Color="#FF0000" Depth="6">
        <Edges><LineTo X="100" Y="100"/></Edges></Shape>)"),
                      settings);
    EXPECT_EQ(given.Bounds().GetRect(), (TRect{1, 2, 30, 40}));
    EXPECT_EQ(given.Fill1Style(), 1);
    EXPECT_EQ(movie.MaxDepth, 6);

    TFlashShape& broken = AddShape(movie, 5);
    EXPECT_THROW(broken.ReadFromXML(ParseXml(R"(<Shape><LineStyle Width="1" Ext="4,x"/></Shape>)"), settings),
                 Exception);
}

TFlashImage& AddPicture(TFlashMovie& movie) {
    TFlashImage& image = movie.AddImage("");
    TMemoryStream picture(test::BmpPicture(4, 2, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; }));
    image.LoadFromStream(picture);
    return image;
}

TEST(Shape, FillsWithAnImageThatIsDefinedFirst) {
    struct Case {
        uint8_t version, mode;
        uint8_t type;
        float scale_x, scale_y;
        int translate;
    };
    // Players before version 8 need the fill shifted by 5 twips and grown a little.
    const Case cases[] = {
        {5, 1, kClipBitmapFill, 100.003662f, 100.003662f, -5},
        {8, 1, kClipBitmapFill, 100, 100, 0},
        {8, 0, kClipBitmapFill, 40, 20, 0},
        {8, 2, kTileBitmapFill, 40, 20, 0},
    };
    for (const Case& c : cases) {
        TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
        movie.SetVersion(c.version);
        TFlashShape& shape = movie.AddRectangle(0, 0, 400, 200);
        TFlashImage& image = AddPicture(movie);
        TSWFImageFill& fill = shape.AddImageFill(image, c.mode, 2, 1);
        EXPECT_EQ(fill.FillType, c.type);
        EXPECT_EQ(fill.ImageId, image.GetCharacterId());
        EXPECT_NEAR(fill.Matrix.GetScaleX(), c.scale_x, 1e-4) << int(c.mode);
        EXPECT_NEAR(fill.Matrix.GetScaleY(), c.scale_y, 1e-4) << int(c.mode);
        EXPECT_EQ(fill.Matrix.GetRec().TranslateX, c.translate);
        EXPECT_EQ(movie.ObjectList().front().get(), &image);
        auto reader = test::ReadBack(movie);
        std::vector<int> codes;
        for (const TSWFTagInfo& entry : reader->Tags) codes.push_back(entry.Code);
        EXPECT_THAT(codes, testing::ElementsAre(tagDefineBitsLossless, tagDefineShape2, tagEnd));
    }
}

const TSWFMatrixRec& FillMatrix(const TSWFFillStyle& fill) {
    if (const auto* gradient = dynamic_cast<const TSWFGradientFill*>(&fill)) return gradient->Matrix.GetRec();
    return dynamic_cast<const TSWFImageFill&>(fill).Matrix.GetRec();
}

TEST(Shape, PlacesItsFillsOverItsEdgesWhereverTheyStand) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    movie.SetVersion(8);
    movie.NameList.emplace("picture", AddPicture(movie).GetCharacterId());
    const std::string edges = R"(<Edges><Rectangle XMin="100" YMin="50" XMax="300" YMax="150"/></Edges>)";
    const std::string fills[] = {
        R"(<RadialGradient XCenter="25" YCenter="75"><Stop Color="#FFFFFF"/><Stop Color="#000000"/></RadialGradient>)",
        R"(<LinearGradient Angle="30"><Stop Color="#00FF00"/><Stop Color="#0000FF"/></LinearGradient>)",
        R"(<ImageFill Type="Fit" IDStr="picture"/>)",
        R"(<ImageFill Type="Tile" IDStr="picture" ScaleX="2" ScaleY="2"/>)",
    };
    for (const std::string& fill : fills) {
        TFlashShape& before = movie.AddShape();
        before.ReadFromXML(ParseXml("<Shape>" + fill + edges + "</Shape>"), movie.XMLSettings);
        TFlashShape& after = movie.AddShape();
        after.ReadFromXML(ParseXml("<Shape>" + edges + fill + "</Shape>"), movie.XMLSettings);
        ASSERT_EQ(before.FillStyles().size(), 1u);
        const TSWFMatrixRec& placed = FillMatrix(*before.FillStyles()[0]);
        const TSWFMatrixRec& expected = FillMatrix(*after.FillStyles()[0]);
        // Over the rectangle from (2000, 1000) to (6000, 3000) twips, not over an empty box at the origin.
        EXPECT_GE(placed.TranslateX, 2000) << fill;
        EXPECT_GE(placed.TranslateY, 1000) << fill;
        EXPECT_NE(placed.ScaleX, 0) << fill;
        EXPECT_EQ(std::tie(placed.ScaleX, placed.ScaleY, placed.RotateSkew0, placed.RotateSkew1, placed.TranslateX,
                           placed.TranslateY),
                  std::tie(expected.ScaleX, expected.ScaleY, expected.RotateSkew0, expected.RotateSkew1,
                           expected.TranslateX, expected.TranslateY))
            << fill;
    }
}

TEST(Shape, ReadsAnImageFill) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    TFlashImage& image = AddPicture(movie);
    TXMLReadWriteSettings settings;
    TFlashShape& shape = movie.AddShapeImage(image);
    EXPECT_EQ(shape.Bounds().GetRect(), (TRect{0, 0, 80, 40}));
    shape.ReadFromXML(ParseXml(R"(<Shape><ImageFill Type="tile" ID="1" ScaleX="3"/></Shape>)"), settings);
    ASSERT_EQ(shape.FillStyles().size(), 2u);
    const auto& tiled = static_cast<const TSWFImageFill&>(*shape.FillStyles()[1]);
    EXPECT_EQ(tiled.FillType, kTileBitmapFill);
    EXPECT_NEAR(tiled.Matrix.GetScaleX(), 60, 1e-4);
    EXPECT_THROW(shape.ReadFromXML(ParseXml(R"(<Shape><ImageFill ID="7"/></Shape>)"), settings), EInvalidOperation);
    EXPECT_THROW(shape.ReadFromXML(ParseXml(R"(<Shape><ImageFill Type="Stretch" ID="1"/></Shape>)"), settings),
                 EConvertError);
}

}  // namespace
}  // namespace reelpost::movie
