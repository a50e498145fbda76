#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/morph_edges.h"
#include "movie/morph_shape.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

using namespace swf;

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000;

TFlashMorphShape& AddMorph(TFlashMovie& movie) {
    auto morph = std::make_unique<TFlashMorphShape>(&movie);
    morph->SetCharacterId(7);
    return static_cast<TFlashMorphShape&>(movie.AddObject(std::move(morph)));
}

TEST(MorphShape, WritesBothOutlinesWithItsId) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashMorphShape& morph = AddMorph(movie);
    EXPECT_EQ(morph.MinVersion(), 3);
    morph.SetStartBounds(0, 0, 100, 100);
    EXPECT_EQ(morph.Tag().StartBounds.GetRect(), (TRect{-10, -10, 110, 110}));
    morph.AddSolidFill(kRed, kBlue);
    morph.SetLineStyle(20, 40, kBlue, kRed);
    morph.StartEdges().Rectangle(100, 100);
    morph.EndEdges().MoveTo(50, 50);
    morph.EndEdges().Rectangle(200, 300);
    morph.SetEndBounds(50, 50, 250, 350);

    auto reader = test::ReadBack(movie);
    EXPECT_EQ(reader->Tags.front().Code, 46);
    auto& tag = test::FirstTag<TSWFDefineMorphShape>(*reader);
    EXPECT_EQ(tag.CharacterId, 7);
    EXPECT_EQ(tag.EndBounds.GetRect(), (TRect{40, 40, 260, 360}));
    ASSERT_EQ(tag.FillStyles.size(), 1u);
    EXPECT_EQ(static_cast<TSWFMorphColorFill&>(*tag.FillStyles[0]).EndColor.GetRGBA(), kBlue);
    EXPECT_EQ(tag.LineStyles[0]->EndWidth, 40);
    EXPECT_EQ(std::get<TSWFStyleChangeRecord>(tag.StartEdges[0]).FillStyle0, 1);
    EXPECT_EQ(std::get<TSWFStyleChangeRecord>(tag.StartEdges[0]).LineStyle, 1);
    EXPECT_EQ(std::get<TSWFStyleChangeRecord>(tag.EndEdges[0]).MoveTo, (TPoint{50, 50}));
}

TEST(MorphShape, PutsLaterStylesOnTheLastStyleChange) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashMorphShape& morph = AddMorph(movie);
    morph.AddSolidFill(kRed, kRed);
    morph.StartEdges().Rectangle(10, 10);
    morph.StartEdges().MoveTo(100, 100);
    morph.AddSolidFill(kBlue, kBlue);
    EXPECT_EQ(std::get<TSWFStyleChangeRecord>(morph.Tag().StartEdges[0]).FillStyle0, 1);
    EXPECT_EQ(morph.LastStartStyleChange()->FillStyle0, 2);
}

TEST(MorphShape, KeepsEightColoursOfAGradient) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scPix);
    TFlashMorphShape& morph = AddMorph(movie);
    morph.SetStartBounds(0, 0, 100, 100);
    morph.SetEndBounds(0, 0, 200, 100);
    const std::vector<uint32_t> ten(10, kRed);
    auto& radial = morph.AddRadialGradientColors(ten, ten, 50, 50, 0, 0);
    EXPECT_EQ(radial.Start.Stops.size(), 8u);
    EXPECT_EQ(radial.End.Stops.back().Ratio, 255);
    EXPECT_EQ(radial.EndMatrix.GetRec().TranslateX, -10);
    EXPECT_EQ(radial.StartMatrix.GetRec().TranslateX, 1000);
}

TEST(MorphShape, ReadsItselfFromXml) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashMorphShape& morph = AddMorph(movie);
    TXMLReadWriteSettings settings;
    morph.ReadFromXML(ParseXml(R"(<MorphShape ID="9">
        <LinearGradient>
          <StartShape Angle="90"><S Color="#FF0000"/><S Color="#00FF00"/><S Color="#0000FF"/></StartShape>
          <EndShape><S Color="#FFFFFF"/><S Ratio="9" Color="#000000"/><S Color="#0000FF"/></EndShape>
        </LinearGradient>
        <LineStyle StartWidth="20" EndWidth="60" StartColor="#000000" EndColor="#FFFFFF"/>
        <StartShape><Rectangle Width="100" Height="100"/></StartShape>
        <EndShape XMin="0" YMin="0" XMax="300" YMax="300"><Rectangle Width="300" Height="300"/></EndShape>
    </MorphShape>)"),
                      settings);
    EXPECT_EQ(morph.Tag().CharacterId, 9);
    EXPECT_EQ(morph.Tag().StartBounds.GetRect(), (TRect{-10, -10, 110, 110}));
    EXPECT_EQ(morph.Tag().EndBounds.GetRect(), (TRect{-10, -10, 310, 310}));
    const auto& gradient = static_cast<const TSWFMorphGradientFill&>(*morph.Tag().FillStyles[0]);
    ASSERT_EQ(gradient.Start.Stops.size(), 3u);
    EXPECT_EQ(gradient.Start.Stops[1].Ratio, 128);
    EXPECT_EQ(gradient.End.Stops[1].Ratio, 9);
    EXPECT_EQ(gradient.Start.Stops[2].Color.GetRGBA(), kBlue);

    TFlashMorphShape& broken = AddMorph(movie);
    EXPECT_THROW(broken.ReadFromXML(ParseXml("<M><RadialGradient><StartShape/></RadialGradient></M>"), settings),
                 Exception);
}

/// The points that an outline's edges reach, from the origin or its moves, in twips.
std::vector<TPoint> Vertices(const ShapeRecords& records) {
    std::vector<TPoint> points;
    TPoint at{0, 0};
    for (const TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo)
            at = *change->MoveTo;
        if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) at = {at.X + line->X, at.Y + line->Y};
        if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record))
            at = {at.X + curve->ControlX + curve->AnchorX, at.Y + curve->ControlY + curve->AnchorY};
        if (std::holds_alternative<TSWFStraightEdgeRecord>(record) ||
            std::holds_alternative<TSWFCurvedEdgeRecord>(record))
            points.push_back(at);
    }
    return points;
}

TEST(MorphShape, SplitsEdgesSoThatBothOutlinesHaveTheSame) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    TFlashMorphShape& morph = AddMorph(movie);
    morph.AddSolidFill(kRed, kBlue);
    // A square of four edges becomes a circle of more, and a triangle a square.
    morph.StartEdges().Rectangle(100, 100);
    morph.StartEdges().MoveTo(200, 0);
    morph.StartEdges().LineTo(300, 100);
    morph.StartEdges().LineTo(200, 100);
    morph.StartEdges().LineTo(200, 0);
    morph.EndEdges().Ellipse(100, 100);
    morph.EndEdges().MoveTo(200, 0);
    morph.EndEdges().LineTo(300, 0);
    morph.EndEdges().LineTo(300, 100);
    morph.EndEdges().LineTo(200, 100);
    morph.EndEdges().LineTo(200, 0);
    const std::vector<TPoint> start_before = Vertices(morph.Tag().StartEdges);
    const std::vector<TPoint> end_before = Vertices(morph.Tag().EndEdges);
    auto reader = test::ReadBack(movie);
    const auto& tag = test::FirstTag<TSWFDefineMorphShape>(*reader);
    ASSERT_EQ(tag.StartEdges.size(), tag.EndEdges.size());
    for (size_t i = 0; i < tag.StartEdges.size(); ++i)
        EXPECT_EQ(std::holds_alternative<TSWFStyleChangeRecord>(tag.StartEdges[i]),
                  std::holds_alternative<TSWFStyleChangeRecord>(tag.EndEdges[i]))
            << i;
    // The end keeps its own edges; the start's are cut in halves and still go round the same corners.
    EXPECT_EQ(Vertices(tag.EndEdges), end_before);
    const std::vector<TPoint> start = Vertices(tag.StartEdges);
    EXPECT_EQ(start.size(), end_before.size());
    EXPECT_GT(start.size(), start_before.size());
    for (const TPoint corner : start_before)
        EXPECT_NE(std::ranges::find(start, corner), start.end()) << corner.X << "," << corner.Y;
}

TEST(MorphShape, CutsOneEdgeIntoAsManyAsTheOtherOutlineHas) {
    // One curve and one line against a polyline of many edges.
    ShapeRecords start{TSWFStyleChangeRecord{}, TSWFCurvedEdgeRecord{500, 0, 0, 500},
                       TSWFStraightEdgeRecord{-500, -500}, TSWFEndShapeRecord{}};
    ShapeRecords end{TSWFStyleChangeRecord{}};
    for (int i = 0; i < 20000; ++i) end.emplace_back(TSWFStraightEdgeRecord{1, i % 2});
    end.emplace_back(TSWFEndShapeRecord{});
    MatchMorphEdges(start, end);
    ASSERT_EQ(start.size(), end.size());
    EXPECT_TRUE(std::holds_alternative<TSWFEndShapeRecord>(start.back()));
    // The pieces still end where the edges did, the curve's about twice as many as the shorter line's.
    const std::vector<TPoint> points = Vertices(start);
    EXPECT_EQ(points.back(), (TPoint{0, 0}));
    const auto corner = std::ranges::find(points, TPoint{500, 500});
    ASSERT_NE(corner, points.end());
    const double curve_pieces = double(corner - points.begin() + 1);
    EXPECT_NEAR(curve_pieces / (20000 - curve_pieces), 1000 / std::hypot(500, 500), 0.01);
}

TEST(MorphShape, PairsOnlyMovesAndKeepsTheStartsChangesOfStyle) {
    // The end repeats the start's move; the start's change of line style halfway has nothing to pair with.
    TSWFStyleChangeRecord move, line_style;
    move.MoveTo = TPoint{10, 10};
    line_style.SetLineStyle(1);
    ShapeRecords start{move,
                       TSWFStraightEdgeRecord{100, 0},
                       line_style,
                       TSWFStraightEdgeRecord{0, 100},
                       TSWFStraightEdgeRecord{-100, -100},
                       TSWFEndShapeRecord{}};
    ShapeRecords end{move};
    for (int i = 0; i < 6; ++i) end.emplace_back(TSWFStraightEdgeRecord{10, 10});
    end.emplace_back(TSWFEndShapeRecord{});
    const ShapeRecords end_before = end;
    MatchMorphEdges(start, end);
    EXPECT_EQ(end.size(), end_before.size());
    const auto edges = [](const ShapeRecords& records) {
        return std::ranges::count_if(records, [](const TSWFShapeRecord& record) {
            return !std::holds_alternative<TSWFStyleChangeRecord>(record) &&
                   !std::holds_alternative<TSWFEndShapeRecord>(record);
        });
    };
    EXPECT_EQ(edges(start), 6);
    // The change of style still falls where the first edge ended, and the outline still closes.
    const auto change = std::ranges::find_if(start, [](const TSWFShapeRecord& record) {
        const auto* style = std::get_if<TSWFStyleChangeRecord>(&record);
        return style != nullptr && !style->MoveTo;
    });
    ASSERT_NE(change, start.end());
    const ShapeRecords before_change(start.begin(), change);
    EXPECT_EQ(Vertices(before_change).back(), (TPoint{110, 10}));
    EXPECT_EQ(Vertices(start).back(), (TPoint{10, 10}));
}

TEST(MorphShape, PlacesAGradientOverItsOutlinesWhereverItStands) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    const std::string outlines = R"(<StartShape><Rectangle XMin="100" YMin="50" XMax="300" YMax="150"/></StartShape>
        <EndShape><Rectangle XMin="50" YMin="50" XMax="350" YMax="250"/></EndShape>)";
    const std::string gradient = R"(<RadialGradient><StartShape XCenter="25" YCenter="75"><S Color="#FF0000"/>
        <S Color="#0000FF"/></StartShape><EndShape XCenter="50" YCenter="50"><S Color="#FF0000"/><S Color="#0000FF"/>
        </EndShape></RadialGradient>)";
    TFlashMorphShape& before = movie.AddMorphShape();
    before.ReadFromXML(ParseXml("<MorphShape>" + gradient + outlines + "</MorphShape>"), movie.XMLSettings);
    TFlashMorphShape& after = movie.AddMorphShape();
    after.ReadFromXML(ParseXml("<MorphShape>" + outlines + gradient + "</MorphShape>"), movie.XMLSettings);
    const auto& placed = static_cast<const TSWFMorphGradientFill&>(*before.Tag().FillStyles[0]);
    const auto& expected = static_cast<const TSWFMorphGradientFill&>(*after.Tag().FillStyles[0]);
    for (const auto& [a, b] :
         {std::pair{&placed.StartMatrix, &expected.StartMatrix}, std::pair{&placed.EndMatrix, &expected.EndMatrix}}) {
        EXPECT_NE(a->GetRec().ScaleX, 0);
        EXPECT_EQ(a->GetRec().ScaleX, b->GetRec().ScaleX);
        EXPECT_EQ(a->GetRec().ScaleY, b->GetRec().ScaleY);
        EXPECT_EQ(a->GetRec().TranslateX, b->GetRec().TranslateX);
        EXPECT_EQ(a->GetRec().TranslateY, b->GetRec().TranslateY);
    }
}

TEST(MorphShape, RefusesOutlinesThatDoNotPairUp) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    TFlashMorphShape& morph = AddMorph(movie);
    EXPECT_THROW(morph.ReadFromXML(ParseXml(R"(<MorphShape>
        <StartShape><Rectangle XMin="0" YMin="0" XMax="100" YMax="100"/><Rectangle XMin="200" YMin="0" XMax="300" YMax="100"/></StartShape>
        <EndShape><Rectangle XMin="0" YMin="0" XMax="100" YMax="100"/></EndShape>
    </MorphShape>)"),
                                   movie.XMLSettings),
                 EInvalidOperation);
}

}  // namespace
}  // namespace reelpost::movie
