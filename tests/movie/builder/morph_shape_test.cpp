#include <gmock/gmock.h>

#include "built_movie.h"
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

}  // namespace
}  // namespace reelpost::movie
