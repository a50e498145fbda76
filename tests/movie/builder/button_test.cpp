#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/button.h"
#include "movie/shape.h"
#include "platform/base/xml_document.h"
#include "swf/actions/plain_actions.h"

namespace reelpost::movie {
namespace {

using namespace swf;

std::vector<int> CodesOf(const TSWFStreamReader& reader) {
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader.Tags) codes.push_back(entry.Code);
    return codes;
}

TEST(Button, KeepsActionsForTheTransitionsItWasGiven) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashButton& button = movie.AddButton(true, true);
    EXPECT_EQ(button.MinVersion(), 3);
    TSWFButtonCondAction& press = button.AddCondAction({bcOverUpToOverDown, bcIdleToOverUp});
    EXPECT_EQ(button.FindCondAction(bcIdleToOverUp, false), &press);
    EXPECT_EQ(button.FindCondAction(bcOverDownToIdle, false), nullptr);
    TSWFButtonCondAction* created = button.FindCondAction(bcOverDownToIdle, true);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, &press);
    created->Add<TSWFActionStrictEquals>();
    EXPECT_EQ(button.MinVersion(), 6);
    auto reader = test::ReadBack(movie);
    EXPECT_THAT(CodesOf(*reader), testing::ElementsAre(34, 0));
    auto& tag = test::FirstTag<TSWFDefineButton2>(*reader);
    EXPECT_TRUE(tag.TrackAsMenu);
    EXPECT_EQ(tag.CondActions.size(), 2u);

    TFlashButton& plain = movie.AddButton(false, false);
    EXPECT_EQ(plain.MinVersion(), 1);
    EXPECT_THROW(plain.AddCondAction({bcOverUpToIdle}), Exception);
}

TEST(Button, ReadsItsSoundsAndRecordsFromXml) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashShape& face = movie.AddShape();
    movie.NameList["face"] = face.GetCharacterId();
    movie.NameList["click"] = 77;
    TFlashButton& button = movie.AddButton(false, true);
    TXMLReadWriteSettings settings;
    button.ReadFromXML(ParseXml(R"(<Button SndPress="9" SndRolloverStr="click">
        <ButtonRecord IDStr="face" ID="0" Depth="1" State="Up, HitTest"/>
    </Button>)"),
                       settings);
    EXPECT_EQ(button.GetButton().Records.at(0).CharacterId, face.GetCharacterId());
    auto reader = test::ReadBack(movie);
    EXPECT_THAT(CodesOf(*reader), testing::ElementsAre(22, 34, 17, 0));
    auto& sounds = test::FirstTag<TSWFDefineButtonSound>(*reader);
    EXPECT_EQ(sounds.ButtonId, button.GetCharacterId());
    EXPECT_EQ(sounds.GetOverUpToOverDownSound().SoundId, 9);
}

}  // namespace
}  // namespace reelpost::movie
