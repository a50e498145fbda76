#include <gmock/gmock.h>

#include <map>

#include "bmp_picture.h"
#include "built_movie.h"
#include "movie/button.h"
#include "movie/flash_image.h"
#include "movie/flash_text.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/base/xml_document.h"
#include "swf/actions/plain_actions.h"
#include "swf/tags/filters.h"

namespace reelpost::movie {
namespace {

using namespace swf;
using testing::ElementsAre;

std::vector<int> CodesOf(const TSWFStreamReader& reader) {
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader.Tags) codes.push_back(entry.Code);
    return codes;
}

std::vector<int> CodesOf(const ObjectList& list) {
    std::vector<int> codes;
    for (const auto& object : list) codes.push_back(CodeOf(*object));
    return codes;
}

TEST(Movie, GivesOutIdsAndClosesFrames) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    EXPECT_EQ(movie.AddShape().GetCharacterId(), 1);
    EXPECT_EQ(movie.AddRectangle(0, 0, 10, 10).GetCharacterId(), 2);
    EXPECT_EQ(movie.Shapes().Count(), 2);
    EXPECT_EQ(movie.Shapes().FindById(2), &movie.Shapes().GetItem(1));
    movie.FrameLabel = "start";
    movie.ShowFrame(0);
    movie.ShowFrame(3);
    EXPECT_EQ(movie.CurrentFrame, 3);
    EXPECT_THAT(CodesOf(movie.ObjectList()), ElementsAre(-1, -1, 43, 1, 1, 1, 1));
    movie.Clear();
    EXPECT_EQ(movie.AddEllipse(0, 0, 10, 10).GetCharacterId(), 1);
    EXPECT_EQ(movie.Shapes().Count(), 1);
}

TEST(Sprite, KeepsWhatItsCharactersUseDefinedBeforeIt) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashSprite& sprite = movie.AddSprite();
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    font.Device = false;
    font.SetSize(240);
    TFlashText& text = movie.AddText(u"Hi", 0xFF000000, &font, TRect{0, 0, 1000, 300});
    TFlashImage& image = movie.AddImage("");
    TMemoryStream picture(test::BmpPicture(4, 2, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; }));
    image.LoadFromStream(picture);
    TFlashShape& picture_shape = movie.AddShapeImage(image);
    TFlashButton& button = movie.AddButton(false, false);
    TFlashShape& face = movie.AddRectangle(0, 0, 10, 10);
    face.AddSolidFill(0xFF00FF00);
    TSWFButtonRecord& record = button.GetButton().Records.emplace_back(face.GetCharacterId());
    record.State = {bsUp, bsHitTest};
    record.Depth = 1;
    sprite.PlaceObject(text, 1);
    sprite.PlaceObject(picture_shape, 2);
    sprite.PlaceObject(button, 3);
    movie.PlaceObject(sprite, 1);
    movie.ShowFrame();

    auto reader = test::ReadBack(movie);
    // Every id that a tag refers to is defined by a tag before it.
    std::set<int> defined;
    for (const TSWFTagInfo& entry : reader->Tags) {
        entry.TagObject->VisitReferencedIds([&](uint16_t& id) { EXPECT_TRUE(defined.contains(id)) << id; });
        entry.TagObject->VisitDefinedIds([&](uint16_t& id) { defined.insert(id); });
    }
    EXPECT_EQ(defined.size(), 7u);
}

TEST(Movie, WritesAFrameForPlacementsWithoutOne) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashShape& shape = movie.AddRectangle(0, 0, 100, 100);
    shape.AddSolidFill(0xFF0000FF);
    movie.PlaceObject(shape, 3).SetPosition(0, 0);
    movie.RemoveObject(3);
    EXPECT_EQ(movie.MaxDepth, 3);
    auto reader = test::ReadBack(movie);
    EXPECT_THAT(CodesOf(*reader), ElementsAre(22, 26, 28, 1, 0));
    EXPECT_EQ(movie.FrameCount, 1);
    auto& place = test::FirstTag<TSWFPlaceObject2>(*reader);
    EXPECT_EQ(place.CharacterId, 1);
    EXPECT_FALSE(place.Matrix);
}

TEST(Placement, WritesAPlaceObject3ForWhatOnlyItHolds) {
    struct Case {
        std::function<void(TFlashPlaceObject&)> change;
        int code, version;
    };
    const std::vector<Case> cases{
        {[](TFlashPlaceObject& p) { p.SetBlendMode(1); }, 26, 3},
        {[](TFlashPlaceObject& p) { p.SetBlendMode(2); }, 70, 8},
        {[](TFlashPlaceObject& p) { p.Tag().GetFilterList().AddFilter(fidBlur); }, 70, 8},
        {[](TFlashPlaceObject& p) { p.Tag().CacheAsBitmap = true; }, 70, 8},
        {[](TFlashPlaceObject& p) { p.Tag().SetClassName("Clip"); }, 70, 9},
        {[](TFlashPlaceObject& p) { p.AddClipEvent({ceLoad}).Add<TSWFActionStop>(); }, 26, 5},
        {[](TFlashPlaceObject& p) { p.AddClipEvent({ceLoad}).Add<TSWFActionStrictEquals>(); }, 26, 6},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
        TFlashSprite& sprite = movie.AddSprite();
        cases[i].change(movie.PlaceObject(sprite, 1));
        auto reader = test::ReadBack(movie);
        EXPECT_EQ(reader->Tags[1].Code, cases[i].code) << i;
        EXPECT_EQ(reader->Version(), std::max(cases[i].version, 5)) << i;
        EXPECT_EQ(movie.ObjectList()[1]->MinVersion(), cases[i].version) << i;
    }
}

TEST(Placement, HasClipEventsOnlyForSprites) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scPix);
    TFlashShape& shape = movie.AddShape();
    EXPECT_EQ(movie.PlaceObject(shape, 1).FindClipEvent(ceLoad, true), nullptr);
    TFlashPlaceObject& place = movie.PlaceObject(movie.AddSprite(), 2);
    TSWFClipActionRecord* load = place.FindClipEvent(ceLoad, true);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(place.FindClipEvent(ceLoad, false), load);
    EXPECT_EQ(place.FindClipEvent(ceEnterFrame, false), nullptr);
    place.SetPosition(3, 4);
    EXPECT_EQ(place.Tag().Matrix->GetRec().TranslateX, 60);
    place.SetY(1);
    EXPECT_EQ(place.Tag().Matrix->GetRec().TranslateY, 20);
}

TEST(Sprite, CountsItsFramesAndEndsItsTimeline) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashSprite& empty = movie.AddSprite();
    TFlashSprite& sprite = movie.AddSprite();
    sprite.ShowFrame(0);
    EXPECT_EQ(sprite.GetFrameCount(), 1);
    sprite.FrameLabel = "two";
    sprite.ShowFrame(2);
    EXPECT_EQ(sprite.CurrentFrame(), 2);
    auto reader = test::ReadBack(movie);
    const auto& first = static_cast<TSWFDefineSprite&>(*reader->Tags[0].TagObject);
    EXPECT_EQ(first.SpriteId, empty.GetCharacterId());
    EXPECT_EQ(first.FrameCount, 1);
    EXPECT_THAT(CodesOf(first.ControlTags), ElementsAre(1, 0));
    const auto& second = static_cast<TSWFDefineSprite&>(*reader->Tags[1].TagObject);
    EXPECT_THAT(CodesOf(second.ControlTags), ElementsAre(1, 43, 1, 1, 0));
}

TEST(Sprite, KeepsWhatItPlacesDefinedBeforeIt) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashSprite& sprite = movie.AddSprite();
    TFlashShape& shape = movie.AddRectangle(0, 0, 10, 10);
    sprite.PlaceObject(shape, 1);
    EXPECT_EQ(movie.ObjectList()[0].get(), &shape);
    EXPECT_EQ(movie.ObjectList()[1].get(), &sprite);
    EXPECT_EQ(sprite.MaxDepth(), 1);
    TFlashShape& mask = movie.AddRectangle(0, 0, 5, 5);
    sprite.PlaceWithMask(shape, mask, 2);
    auto reader = test::ReadBack(movie);
    // Every character is defined before the first sprite that places it.
    std::set<int> defined;
    for (const TSWFTagInfo& entry : reader->Tags) {
        auto* tag = entry.TagObject.get();
        if (auto* sprite_tag = dynamic_cast<TSWFDefineSprite*>(tag)) {
            for (const auto& child : sprite_tag->ControlTags)
                if (auto* place = dynamic_cast<TSWFPlaceObject2*>(child.get()); place && place->CharacterId) {
                    EXPECT_TRUE(defined.contains(*place->CharacterId)) << *place->CharacterId;
                }
        }
        tag->VisitDefinedIds([&](uint16_t& id) { defined.insert(id); });
    }
}

TEST(Sprite, MovesWhatItPlacesAheadHoweverElseTheListChanged) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    ObjectList& list = movie.ObjectList();
    std::map<const TBasedSWFObject*, char> names;
    const auto named = [&](auto& object, char name) -> auto& {
        names[&object] = name;
        return object;
    };
    // Enough objects of no interest that what is asked for stands far from the end.
    const auto pad = [&] {
        for (int i = 0; i < 12; ++i) list.push_back(std::make_unique<TSWFShowFrame>());
    };
    // The list by name, a run of padding as one dash.
    const auto order = [&] {
        std::string text;
        for (const auto& object : list) {
            const char name = names.contains(object.get()) ? names[object.get()] : '-';
            if (name != '-' || text.empty() || text.back() != '-') text += name;
        }
        return text;
    };

    TFlashSprite& outer = named(movie.AddSprite(), 'S');
    pad();
    outer.PlaceObject(named(movie.AddRectangle(0, 0, 10, 10), 'a'), 1);
    EXPECT_EQ(order(), "aS-");
    list.insert(list.begin(), std::make_unique<TSWFFrameLabel>("moved on"));
    names[list.front().get()] = 'L';
    TFlashShape& b = named(movie.AddRectangle(0, 0, 10, 10), 'b');
    pad();
    outer.PlaceObject(b, 2);
    EXPECT_EQ(order(), "LabS-");
    list.erase(list.begin());
    TFlashSprite loose(&movie);
    loose.PlaceObject(b, 1);
    EXPECT_EQ(order(), "abS-");

    TFlashSprite& inner = named(movie.AddSprite(), 'T');
    pad();
    inner.PlaceObject(named(movie.AddRectangle(0, 0, 10, 10), 'd'), 1);
    pad();
    EXPECT_EQ(order(), "abS-dT-");
    // The inner sprite comes ahead of the outer one, and before it what it places.
    outer.PlaceObject(inner, 3);
    EXPECT_EQ(order(), "abdTS-");
    outer.PlaceObject(b, 4);
    EXPECT_EQ(order(), "abdTS-");

    // A sprite near the end looks only at what follows it.
    TFlashSprite& last = named(movie.AddSprite(), 'U');
    last.PlaceObject(b, 1);
    EXPECT_EQ(order(), "abdTS-U");
    last.PlaceObject(named(movie.AddRectangle(0, 0, 10, 10), 'e'), 2);
    EXPECT_EQ(order(), "abdTS-eU");
}

TEST(Sprite, CopiesItsTimelineEntryByEntry) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashSprite& sprite = movie.AddSprite();
    TFlashShape& shape = movie.AddShape();
    sprite.PlaceObject(shape, 4).SetName("inner");
    sprite.RemoveObject(4);
    sprite.ShowFrame();
    TFlashSprite copy(&movie);
    copy.Assign(sprite);
    ASSERT_EQ(copy.ObjectList().size(), 3u);
    auto* place = dynamic_cast<TFlashPlaceObject*>(copy.ObjectList()[0].get());
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetName(), "inner");
    EXPECT_EQ(place->Character(), &shape);
    EXPECT_EQ(CodeOf(*copy.ObjectList()[1]), 28);
}

TEST(Sprite, ReadsItsFramesFromXml) {
    TFlashMovie movie(0, 0, 4000, 4000, 24, scPix);
    TFlashShape& shape = movie.AddShape();
    movie.NameList["box"] = shape.GetCharacterId();
    TFlashSprite& sprite = movie.AddSprite();
    TXMLReadWriteSettings settings;
    sprite.ReadFromXML(ParseXml(R"(<Sprite Depth="5">
        <Place IDStr="Box" Depth="2"><Matrix X="10" Y="20"/></Place>
        <Frame Time="50" Label="half"/>
        <Remove IDStr="BOX"/>
        <Frame Repeat="2"/>
    </Sprite>)"),
                       settings);
    EXPECT_EQ(sprite.GetFrameCount(), 14);
    EXPECT_EQ(movie.NameList.at("box"), (2u << 16) | shape.GetCharacterId());
    // Names are compared without regard to case, and an unknown one is -1.
    EXPECT_EQ(movie.FindNamedId("bOx"), shape.GetCharacterId());
    EXPECT_EQ(movie.FindNamedId("crate"), -1);
    auto* place = dynamic_cast<TFlashPlaceObject*>(sprite.ObjectList()[0].get());
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetCharacterId(), shape.GetCharacterId());
    EXPECT_EQ(place->Tag().Matrix->GetRec().TranslateX, 200);
    EXPECT_EQ(settings.XMLCoordScale, 1);
    const auto removal = std::ranges::find_if(sprite.ObjectList(), [](const auto& o) { return CodeOf(*o) == 28; });
    ASSERT_NE(removal, sprite.ObjectList().end());
    EXPECT_EQ(static_cast<TSWFRemoveObject2&>(**removal).Depth, 2);
    EXPECT_EQ(movie.MaxDepth, 5);
}

}  // namespace
}  // namespace reelpost::movie
