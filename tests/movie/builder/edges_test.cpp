#include <gmock/gmock.h>

#include "movie/edges.h"
#include "movie/flash_movie.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

using namespace swf;

/// The end of the path, walked from its first move.
TPoint EndOf(const ShapeRecords& records) {
    TPoint point;
    for (const TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo)
            point = *change->MoveTo;
        if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) point = point + TPoint{line->X, line->Y};
        if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record))
            point = point + TPoint{curve->ControlX + curve->AnchorX, curve->ControlY + curve->AnchorY};
    }
    return point;
}

int CountOf(const ShapeRecords& records, size_t kind) {
    return static_cast<int>(std::ranges::count_if(records, [&](const auto& r) { return r.index() == kind; }));
}
/// The eight curves of an ellipse stay within a few twips of its box.
void ExpectNear(const TRect& actual, const TRect& expected) {
    EXPECT_NEAR(actual.Left, expected.Left, 5);
    EXPECT_NEAR(actual.Top, expected.Top, 5);
    EXPECT_NEAR(actual.Right, expected.Right, 5);
    EXPECT_NEAR(actual.Bottom, expected.Bottom, 5);
}

constexpr size_t kChange = 1, kStraight = 2, kCurve = 3;

TEST(Edges, StartWithAStyleChangeThatSelectsTheFirstFill) {
    ShapeRecords records;
    TFlashEdges edges(records);
    ASSERT_EQ(records.size(), 1u);
    const auto& change = std::get<TSWFStyleChangeRecord>(records[0]);
    EXPECT_EQ(change.FillStyle1, 0);
    EXPECT_FALSE(change.MoveTo || change.FillStyle0 || change.LineStyle);
}

TEST(Edges, DrawNothingForEmptyMovesAndCutLongLines) {
    ShapeRecords records;
    TFlashEdges edges(records);
    EXPECT_EQ(edges.LineDelta(0, 0), nullptr);
    EXPECT_EQ(edges.LineTo(0, 0), nullptr);
    edges.LineDelta(100000, 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::get<TSWFStraightEdgeRecord>(records[1]).X, 50000);
    EXPECT_EQ(std::get<TSWFStraightEdgeRecord>(records[2]).X, 50000);
    // Odd lengths split so that the pieces still add up.
    edges.LineDelta(-131071, 7);
    EXPECT_EQ(EndOf(records), (TPoint{100000 - 131071, 7}));
    EXPECT_EQ(edges.Pen(), EndOf(records));
}

TEST(Edges, CutVeryLongLinesIntoPiecesThatFitAndRefuseCoordinatesBeyondReach) {
    ShapeRecords records;
    TFlashEdges edges(records);
    edges.LineDelta(20'000'000, -3);
    EXPECT_EQ(records.size(), 1u + 306);
    EXPECT_EQ(EndOf(records), (TPoint{20'000'000, -3}));
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    TFlashEdges scaled(records, &movie);
    EXPECT_THROW(scaled.MoveTo(std::numeric_limits<int>::max() / 2, 0), Exception);
    EXPECT_THROW(scaled.Ellipse(std::numeric_limits<int>::max(), 1), Exception);
    EXPECT_THROW(edges.LineDelta(std::numeric_limits<int>::max(), 0), Exception);
}

TEST(Edges, TurnStraightCurvesIntoLines) {
    struct Case {
        std::array<int, 4> curve;
        TPoint line;
    };
    for (const Case& c : {Case{{0, 0, 30, 40}, {30, 40}}, Case{{30, 40, 0, 0}, {30, 40}},
                          Case{{100, 0, 50, 0}, {150, 0}}, Case{{0, -5, 0, 9}, {0, 4}}}) {
        ShapeRecords records;
        TFlashEdges edges(records);
        EXPECT_EQ(edges.CurveDelta(c.curve[0], c.curve[1], c.curve[2], c.curve[3]), nullptr);
        ASSERT_EQ(records.size(), 2u);
        const auto& line = std::get<TSWFStraightEdgeRecord>(records[1]);
        EXPECT_EQ((TPoint{line.X, line.Y}), c.line);
    }
}

TEST(Edges, CloseEllipsesRoundRectsAndDiamondsExactly) {
    ShapeRecords records;
    TFlashEdges edges(records);
    edges.Ellipse(400, 200);
    EXPECT_EQ(std::get<TSWFStyleChangeRecord>(records[0]).MoveTo, (TPoint{400, 100}));
    EXPECT_EQ(CountOf(records, kCurve), 8);
    EXPECT_EQ(EndOf(records), (TPoint{400, 100}));
    ExpectNear(edges.GetBounds(), {0, 0, 400, 200});

    for (auto draw : std::initializer_list<void (*)(TFlashEdges&)>{
             [](TFlashEdges& e) { e.RoundRect(333, 221, 41, 17); }, [](TFlashEdges& e) { e.Diamond(301, 99); },
             [](TFlashEdges& e) { e.Ellipse(777, 555); }}) {
        ShapeRecords path;
        TFlashEdges figure(path);
        figure.MoveTo(1000, 1000);
        draw(figure);
        const auto& move = std::get<TSWFStyleChangeRecord>(path[0]);
        EXPECT_EQ(EndOf(path), *move.MoveTo);
    }
}

TEST(Edges, DrawPiesArcsAndStars) {
    ShapeRecords pie;
    TFlashEdges pie_edges(pie);
    pie_edges.MoveTo(500, 500);
    pie_edges.Pie(200, 200, 0, 90, true);
    EXPECT_EQ(CountOf(pie, kCurve), 2);
    EXPECT_EQ(CountOf(pie, kStraight), 2);
    EXPECT_EQ(EndOf(pie), (TPoint{500, 500}));
    // Clockwise on screen: from +x down to +y.
    EXPECT_EQ(pie_edges.GetBounds(), (TRect{500, 500, 700, 700}));

    ShapeRecords arc;
    TFlashEdges arc_edges(arc);
    arc_edges.Arc(0, 0, 100, 100, 30, 30, false, true);
    EXPECT_EQ(arc.size(), 1u);
    EXPECT_TRUE(std::get<TSWFStyleChangeRecord>(arc[0]).MoveTo);

    for (const auto& [asked, drawn] : {std::pair{1, 2}, std::pair{5, 5}, std::pair{1000, 360}}) {
        ShapeRecords star;
        TFlashEdges star_edges(star);
        star_edges.Star(0, 0, 1000, 400, asked, false);
        EXPECT_EQ(CountOf(star, kStraight), 2 * drawn) << asked;
        EXPECT_EQ(EndOf(star), (TPoint{0, -1000}));
    }
}

TEST(Edges, ScaleAPixelMovieOnce) {
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    ShapeRecords records;
    TFlashEdges edges(records, &movie);
    edges.MoveTo(1, 1);
    EXPECT_EQ(edges.Pen(), (TPoint{20, 20}));
    // The second move lands on the first only in twips.
    edges.MoveTo(20, 20);
    EXPECT_EQ(edges.Pen(), (TPoint{400, 400}));
    edges.Ellipse(10, 10);
    ExpectNear(edges.GetBounds(), {400, 400, 600, 600});
    edges.LineDelta(1, 0);
    EXPECT_EQ(edges.Pen(), (TPoint{620, 500}));
}

TEST(Edges, BoundStyleChangesWithoutAMoveWhereTheLastEdgeEnded) {
    ShapeRecords records;
    TFlashEdges edges(records);
    edges.MoveTo(1000, 1000);
    edges.LineDelta(100, 0);
    records.emplace_back(TSWFStyleChangeRecord{.LineStyle = 1});
    edges.LineDelta(0, 100);
    EXPECT_EQ(edges.GetBounds(), (TRect{1000, 1000, 1100, 1100}));
}

TEST(Edges, ApproximateCubicsWithQuadraticsNearTheCurve) {
    ShapeRecords records;
    TFlashEdges edges(records);
    const std::array<TPoint, 4> cubic{{{0, 0}, {0, 3000}, {4000, 3000}, {4000, 0}}};
    edges.CubicBezierTo(cubic[1], cubic[2], cubic[3]);
    EXPECT_EQ(EndOf(records), cubic[3]);
    EXPECT_GE(CountOf(records, kCurve), 4);
    // Every anchor lies on the cubic, within rounding.
    TPoint point;
    for (const TSWFShapeRecord& record : records) {
        const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record);
        if (curve == nullptr) continue;
        point = point + TPoint{curve->ControlX + curve->AnchorX, curve->ControlY + curve->AnchorY};
        double nearest = 1e9;
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0, u = 1 - t;
            const double x = 3 * u * t * t * 4000 + t * t * t * 4000, y = 3 * u * u * t * 3000 + 3 * u * t * t * 3000;
            nearest = std::min(nearest, std::hypot(x - point.X, y - point.Y));
        }
        EXPECT_LT(nearest, 5);
    }
    // Collinear points have no crossing tangents: the pieces end straight, and the path still arrives.
    ShapeRecords line;
    TFlashEdges straight(line);
    straight.CubicBezierTo({100, 100}, {200, 200}, {300, 300}, 1);
    EXPECT_EQ(EndOf(line), (TPoint{300, 300}));
    EXPECT_LE(line.size(), 1u + 2048);
}

TEST(Edges, MirrorOffsetAndCloseSubpaths) {
    ShapeRecords records;
    TFlashEdges edges(records);
    edges.MoveTo(100, 100);
    edges.LineDelta(100, 0);
    edges.LineDelta(0, 100);
    edges.MoveTo(500, 500);
    edges.LineDelta(10, 10);
    edges.CloseSubpaths();
    EXPECT_EQ(CountOf(records, kStraight), 4);
    EXPECT_EQ(std::get<TSWFStraightEdgeRecord>(records[3]).X, -100);
    EXPECT_EQ(std::get<TSWFStraightEdgeRecord>(records[3]).Y, -100);
    edges.OffsetEdges(10, 20, false);
    edges.Mirror(true, false);
    EXPECT_EQ(edges.GetBounds(), (TRect{-520, 120, -110, 530}));
}

TEST(Edges, TellClockwiseFigures) {
    ShapeRecords records;
    TFlashEdges edges(records);
    edges.Rectangle(100, 100);
    EXPECT_TRUE(edges.IsClockwise());
    edges.Mirror(true, false);
    EXPECT_FALSE(edges.IsClockwise());
}

TEST(Edges, ReadCommandsFromXml) {
    const XmlNode node = ParseXml(R"(<Edges>
        <MoveTo X="7" Y="9" Fill0="2" Line="1"/>
        <Rectangle XMin="100" YMin="100" XMax="300" YMax="200"/>
        <Circle XCenter="1000" YCenter="1000" Radius="50"/>
        <Polygon><P X="0" Y="0"/><P X="10" Y="0"/><P X="10" Y="10"/></Polygon>
        <star xcenter="0" ycenter="0" R1="100" R2="50" Points="5"/>
        <Unknown/>
        <End/>
    </Edges>)");
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    ShapeRecords records;
    TFlashEdges edges(records, &movie);
    TXMLReadWriteSettings settings;
    edges.ReadFromXML(node, settings);
    const auto& first = std::get<TSWFStyleChangeRecord>(records[0]);
    // The move given in the element stays in twips; the rectangle that follows moves again.
    EXPECT_EQ(first.FillStyle0, 2);
    EXPECT_EQ(first.LineStyle, 1);
    EXPECT_EQ(first.MoveTo, (TPoint{2000, 2000}));
    EXPECT_EQ(CountOf(records, kCurve), 8);
    EXPECT_EQ(CountOf(records, kChange), 4);
    EXPECT_TRUE(std::holds_alternative<TSWFEndShapeRecord>(records.back()));
    EXPECT_THROW(edges.ReadFromXML(ParseXml(R"(<Edges><LineTo X="ten"/></Edges>)"), settings), Exception);
}

}  // namespace
}  // namespace reelpost::movie
