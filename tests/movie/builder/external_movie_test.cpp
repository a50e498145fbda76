#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/external_movie.h"
#include "movie/shape.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/text_tags.h"

namespace reelpost::movie {
namespace {

using namespace swf;
using testing::ElementsAre;

std::unique_ptr<TSWFDefineFont2> Font(uint16_t id, std::string name, bool with_glyph) {
    auto font = std::make_unique<TSWFDefineFont2>();
    font->FontId = id;
    font->FontName = std::move(name);
    if (with_glyph) {
        font->GlyphShapes.push_back(
            {TSWFStyleChangeRecord{.MoveTo = TPoint{0, 0}, .FillStyle1 = 1}, TSWFStraightEdgeRecord{100, 100}});
        font->CodeTable.push_back('A');
    }
    return font;
}

/// Two frames: fonts, an HTML field, a shape placed in the first frame and moved in the second.
Path WriteOther(const test::TempFolder& folder) {
    TFlashMovie other(0, 0, 2000, 2000, 12, scTwips);
    other.ObjectList().push_back(Font(1, "Arial", true));
    other.ObjectList().push_back(Font(2, "Verdana", false));
    auto text = std::make_unique<TSWFDefineEditText>();
    text->CharacterId = 3;
    text->HTML = true;
    text->FontId = 1;
    text->InitialText = R"(<font face="Arial">A surface "x"</font><font face='Verdana'>B</font>)";
    other.ObjectList().push_back(std::move(text));
    other.NextCharacterId = 4;
    TFlashShape& shape = other.AddRectangle(0, 0, 10, 10);
    other.PlaceObject(shape, 1);
    other.ShowFrame();
    other.PlaceObject(1).SetMove(true);
    other.ShowFrame();
    other.MakeStream();
    TMemoryStream file;
    other.SaveToStream(file);
    return folder.Write("other.swf",
                        std::string(reinterpret_cast<const char*>(file.Data().data()), file.Data().size()));
}

std::vector<int> CodesOf(const TSWFStreamReader& reader) {
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader.Tags) codes.push_back(entry.Code);
    return codes;
}

TEST(ExternalMovie, TakesAllFramesAndPrefixesOnlyItsEmbeddedFonts) {
    const test::TempFolder folder;
    const Path other = WriteOther(folder);
    TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
    movie.AddShape();
    TFlashExternalMovie& external = movie.AddExternalMovie(other, imAllFrames, true);
    EXPECT_EQ(external.GetCharacterId(), 2);
    EXPECT_EQ(external.CountCharacters(), 4);
    EXPECT_EQ(movie.NextCharacterId, 2 + 4 + 1);

    auto reader = test::ReadBack(movie);
    movie.MakeStream();
    const Bytes first(movie.GetBodyStream().Data().begin(), movie.GetBodyStream().Data().end());
    movie.MakeStream();
    EXPECT_TRUE(std::ranges::equal(movie.GetBodyStream().Data(), first)) << "each writing is the same";
    EXPECT_EQ(movie.FrameCount, 2);
    EXPECT_THAT(CodesOf(*reader), ElementsAre(22, 48, 48, 37, 22, 26, 1, 26, 1, 0));

    const auto& arial = static_cast<TSWFDefineFont2&>(*reader->Tags[1].TagObject);
    const std::string prefix = arial.FontName.substr(0, arial.FontName.size() - 5);
    EXPECT_THAT(arial.FontName, testing::EndsWith("Arial"));
    EXPECT_FALSE(prefix.empty());
    EXPECT_TRUE(std::ranges::all_of(prefix, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
    EXPECT_EQ(static_cast<TSWFDefineFont2&>(*reader->Tags[2].TagObject).FontName, "Verdana");
    EXPECT_EQ(*static_cast<TSWFDefineEditText&>(*reader->Tags[3].TagObject).InitialText,
              "<font face=\"" + prefix + "Arial\">A surface \"x\"</font><font face='Verdana'>B</font>");
    // Ids follow the movie's own.
    EXPECT_EQ(static_cast<TSWFDefineFont2&>(*reader->Tags[1].TagObject).FontId, 2);
}

TEST(ExternalMovie, TakesDefinitionsOrWrapsItsFramesInASprite) {
    const test::TempFolder folder;
    const Path other = WriteOther(folder);
    {
        TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
        movie.AddExternalMovie(other, imDefinitionsOnly, false).RenameFonts = false;
        auto reader = test::ReadBack(movie);
        EXPECT_THAT(CodesOf(*reader), ElementsAre(48, 48, 37, 22, 0));
        EXPECT_EQ(static_cast<TSWFDefineFont2&>(*reader->Tags[0].TagObject).FontName, "Arial");
    }
    {
        TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
        TFlashExternalMovie& external = movie.AddExternalMovie(other, imAsSprite, true);
        EXPECT_EQ(movie.NextCharacterId, 1 + 4 + 1 + 1);
        ASSERT_NE(external.Sprite(), nullptr);
        EXPECT_EQ(movie.Sprites().Last(), external.Sprite());
        movie.PlaceObject(*external.Sprite(), 1);
        auto reader = test::ReadBack(movie);
        EXPECT_THAT(CodesOf(*reader), ElementsAre(48, 48, 37, 22, 39, 26, 1, 0));
        const auto& sprite = static_cast<TSWFDefineSprite&>(*reader->Tags[4].TagObject);
        EXPECT_EQ(sprite.SpriteId, 1);
        EXPECT_EQ(sprite.FrameCount, 2);
    }
}

TEST(ExternalMovie, NeedsTheVersionOfWhatItTakes) {
    const test::TempFolder folder;
    TFlashMovie other(0, 0, 2000, 2000, 12, scTwips);
    other.SetVersion(9);
    TFlashShape& shape = other.AddShape();
    other.PlaceObject(shape, 1).Tag().SetClassName("Clip");
    other.MakeStream();
    TMemoryStream file;
    other.SaveToStream(file);
    const Path path =
        folder.Write("nine.swf", std::string(reinterpret_cast<const char*>(file.Data().data()), file.Data().size()));
    TFlashMovie movie(0, 0, 2000, 2000, 12, scTwips);
    TFlashExternalMovie& external = movie.AddExternalMovie(path, imAllFrames, false);
    EXPECT_EQ(external.MinVersion(), 9);
    external.ImportMode = imDefinitionsOnly;
    EXPECT_EQ(external.MinVersion(), 2);
    EXPECT_THROW(movie.AddExternalMovie(folder.Write("text.swf", "not a movie at all"), imAllFrames, false), Exception);
}

}  // namespace
}  // namespace reelpost::movie
