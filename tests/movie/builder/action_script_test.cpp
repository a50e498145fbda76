#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/sprite.h"
#include "platform/base/xml_document.h"
#include "swf/tags/do_action.h"

namespace reelpost::movie {
namespace {

using namespace swf;

std::vector<int> CodesOf(const TSWFActionList& list) {
    std::vector<int> codes;
    for (const auto& action : list) codes.push_back(action->Code);
    return codes;
}

TEST(ActionScript, MergesPushesThatFollowEachOther) {
    TFlashActionScript script(nullptr);
    script.PushConstant(5);
    script.PushConstant(300);
    ASSERT_THAT(CodesOf(script.Actions()), testing::ElementsAre(0x96));
    auto& push = static_cast<TSWFActionPush&>(script.GetAction(0));
    EXPECT_EQ(push.GetValueInfo(0).ValueType, PushType::kConstant8);
    EXPECT_EQ(push.GetValueInfo(1).ValueType, PushType::kConstant16);
    script.Pop();
    const std::array<PushValue, 2> values{std::string("x"), 1.5};
    const std::array types{PushType::kFromValue, PushType::kFloat};
    script.Push(values, types);
    EXPECT_THAT(CodesOf(script.Actions()), testing::ElementsAre(0x96, 0x17, 0x96));
    EXPECT_EQ(static_cast<TSWFActionPush&>(script.GetAction(2)).GetValueInfo(1).ValueType, PushType::kFloat);
    EXPECT_THROW(script.Push(values, std::span(types).first(1)), Exception);
}

TEST(ActionScript, FillsTheFieldsOfItsActions) {
    TFlashActionScript script(nullptr);
    script.FSCommand("quit", "");
    script.GotoFrame2(true, 0);
    script.GotoFrame2(false, 4);
    const std::vector<std::string> params{"a", "b"};
    script.DefineFunction2("f", params, 3);
    const auto& url = static_cast<TSWFActionGetUrl&>(script.GetAction(0));
    EXPECT_EQ(url.URL, "FSCommand:quit");
    EXPECT_EQ(url.Target, "");
    EXPECT_FALSE(static_cast<TSWFActionGotoFrame2&>(script.GetAction(1)).SceneBias);
    EXPECT_EQ(static_cast<TSWFActionGotoFrame2&>(script.GetAction(2)).SceneBias, 4);
    const auto& function = static_cast<TSWFActionDefineFunction2&>(script.GetAction(3));
    EXPECT_EQ(function.Params.size(), 2u);
    EXPECT_EQ(function.RegisterCount, 3);
}

TEST(ActionScript, BranchesToItsMarkers) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashActionScript& script = movie.GetFrameActions();
    EXPECT_EQ(script.MinVersion(), 1);
    auto& jump = script.Jump();
    script.Play();
    script.Stop();
    script.SetMarker(jump.GetLabel());
    script.Stop();
    movie.ShowFrame();
    auto reader = test::ReadBack(movie);
    auto& tag = test::FirstTag<TSWFDoAction>(*reader);
    EXPECT_THAT(CodesOf(tag.Actions()), testing::ElementsAre(0x99, 0x06, 0x07, 0xFF, 0x07));
    // The jump skips the two one-byte actions.
    const Bytes body = BytesWrittenBy([&](TBitsEngine& engine) { tag.WriteTagBody(engine); });
    EXPECT_EQ(BytesToHex(body), "990200020006070700");
}

TEST(ActionScript, WritesAnEmptyScriptAsTheEndAlone) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    movie.GetFrameActions();
    movie.ShowFrame();
    auto reader = test::ReadBack(movie);
    EXPECT_EQ(reader->Tags[0].Code, 12);
    EXPECT_EQ(reader->Tags[0].BodyLength, 1u);
}

TEST(ActionScript, GoesWithItsSprite) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashSprite& sprite = movie.AddSprite();
    sprite.GetInitActions().Stop();
    EXPECT_EQ(sprite.MinVersion(), 6);
    TXMLReadWriteSettings settings;
    sprite.ReadFromXML(ParseXml(R"(<Sprite><Actions><ActionPlay/></Actions><Frame/></Sprite>)"), settings);
    TFlashSprite copy(&movie);
    copy.Assign(sprite);
    auto reader = test::ReadBack(movie);
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader->Tags) codes.push_back(entry.Code);
    EXPECT_THAT(codes, testing::ElementsAre(39, 59, 0));
    const auto& init = static_cast<TSWFDoInitAction&>(*reader->Tags[1].TagObject);
    EXPECT_EQ(init.SpriteID, sprite.GetCharacterId());
    const auto& timeline = static_cast<TSWFDefineSprite&>(*reader->Tags[0].TagObject).ControlTags;
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(CodeOf(*timeline[0]), 12);
    ASSERT_EQ(copy.ObjectList().size(), 2u);
    EXPECT_NE(dynamic_cast<TFlashActionScript*>(copy.ObjectList()[0].get()), nullptr);
    EXPECT_EQ(copy.MinVersion(), 6);
}

}  // namespace
}  // namespace reelpost::movie
