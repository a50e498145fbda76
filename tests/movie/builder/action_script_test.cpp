#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/flash_text.h"
#include "movie/sprite.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "swf/actions/data_actions.h"
#include "swf/tags/do_action.h"
#include "swf/tags/text_tags.h"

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

// Players before version 6 read strings in the system's code page, later ones as UTF-8. The version is set after
// the objects are made, as callers may, and a script with an action of version 6 raises it.
TEST(MovieStrings, StoresTextAsTheVersionWrittenReadsIt) {
    struct Case {
        uint8_t version;
        std::string_view script;
        uint8_t written;
    };
    const Case cases[] = {
        {5, "trace(\"é€ü\");", 5},
        {6, "trace(\"é€ü\");", 6},
        {5, "if (a === 1) trace(\"é€ü\");", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.version} << " " << c.script);
        TFlashMovie movie(0, 0, 100, 100, 12, scPix);
        ASSERT_TRUE(movie.GetFrameActions().CompileFromString(c.script));
        movie.FrameLabel = "é€ü";
        movie.ShowFrame();
        movie.AddDynamicText("fieldé", u"é€ü", 0xFF000000, nullptr, TRect{0, 0, 100, 100});
        movie.SetVersion(c.version);
        const auto reader = test::ReadBack(movie);
        ASSERT_EQ(movie.Version(), c.written);
        const std::string text = c.written < 6 ? "\xE9\x80\xFC" : "é€ü";
        EXPECT_EQ(test::FirstTag<TSWFFrameLabel>(*reader).Name, text);
        const auto& pool = static_cast<TSWFActionConstantPool&>(*test::FirstTag<TSWFDoAction>(*reader).Actions()[0]);
        EXPECT_THAT(pool.Constants, testing::Contains(text));
        const auto& field = test::FirstTag<TSWFDefineEditText>(*reader);
        EXPECT_EQ(field.InitialText, text);
        EXPECT_EQ(field.VariableName, c.written < 6 ? "field\xE9" : "fieldé");
    }
}

TEST(MovieStrings, WarnsOfCharactersThatTheCodePageLacks) {
    std::vector<std::string> warnings;
    ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    ASSERT_TRUE(movie.GetFrameActions().CompileFromString("trace(\"é漢\");"));
    movie.FrameLabel = "ü漢";
    movie.ShowFrame();
    // Without a font, a text that no 8-bit code page holds is the field's wide text.
    movie.AddDynamicText("field", u"€漢", 0xFF000000, nullptr, TRect{0, 0, 100, 100});
    movie.SetVersion(5);
    const auto reader = test::ReadBack(movie);
    EXPECT_EQ(test::FirstTag<TSWFFrameLabel>(*reader).Name, "\xFC?");
    EXPECT_EQ(test::FirstTag<TSWFDefineEditText>(*reader).InitialText, "\x80?");
    for (const std::string_view text : {"\"é漢\"", "\"ü漢\"", "\"€漢\""})
        EXPECT_THAT(warnings, testing::Contains(testing::HasSubstr(text)));
    // Written at version 6 the same text loses nothing and needs no warning.
    warnings.clear();
    movie.SetVersion(6);
    const auto again = test::ReadBack(movie);
    EXPECT_EQ(test::FirstTag<TSWFDefineEditText>(*again).InitialText, "€漢");
    EXPECT_THAT(warnings, testing::IsEmpty());
}

// Whether a tag's strings are text goes with the tag, wherever it is moved, and not with the place it stood.
TEST(MovieStrings, TextTagsStayTextWhereverTheyGo) {
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    movie.SetVersion(5);
    movie.AddTextTag(std::make_unique<TSWFFrameLabel>("é"));
    TFlashMovie other(0, 0, 100, 100, 12, scPix);
    other.SetVersion(5);
    other.ObjectList().push_back(std::move(movie.ObjectList().back()));
    movie.ObjectList().pop_back();
    other.ShowFrame();
    EXPECT_EQ(test::FirstTag<TSWFFrameLabel>(*test::ReadBack(other)).Name, "\xE9");
    // A tag put straight into the list keeps its bytes, though it takes the place of a text tag that is gone.
    movie.AddTextTag(std::make_unique<TSWFFrameLabel>("é"));
    movie.ObjectList().pop_back();
    movie.ObjectList().push_back(std::make_unique<TSWFFrameLabel>("\xC3\xA9"));
    movie.ShowFrame();
    EXPECT_EQ(test::FirstTag<TSWFFrameLabel>(*test::ReadBack(movie)).Name, "\xC3\xA9");
}

}  // namespace
}  // namespace reelpost::movie
