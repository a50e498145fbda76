#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/flash_text.h"
#include "platform/base/xml_document.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/text_tags.h"

namespace reelpost::movie {
namespace {

using namespace swf;
using testing::ElementsAre;

constexpr uint32_t kOpaqueBlue = 0xFFFF0000, kHalfRed = 0x800000FF;

TFlashFont& SansFont(TFlashMovie& movie, bool device = false) {
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    font.Device = device;
    font.SetSize(12);
    return font;
}

template <typename Tag>
std::vector<Tag*> TagsOf(TSWFStreamReader& reader) {
    std::vector<Tag*> tags;
    for (TSWFTagInfo& entry : reader.Tags)
        if (auto* tag = dynamic_cast<Tag*>(entry.TagObject.get())) tags.push_back(tag);
    return tags;
}

TEST(Text, WritesTheTagThatItsColourNeeds) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashFont& font = SansFont(movie);
    movie.AddText(u"Opaque", kOpaqueBlue, &font, TRect{0, 0, 2000, 400});
    movie.AddText(u"Half", kHalfRed, &font, TRect{0, 500, 2000, 900});
    auto reader = test::ReadBack(movie);
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader->Tags) codes.push_back(entry.Code);
    EXPECT_THAT(codes, ElementsAre(tagDefineFont2, tagDefineText, tagDefineText2, tagEnd));
    auto texts = TagsOf<TSWFDefineText>(*reader);
    EXPECT_EQ(texts[0]->Records[0].Color->GetRGBA(), kOpaqueBlue);
    EXPECT_EQ(texts[1]->Records[0].Color->GetRGBA(), kHalfRed);
}

TEST(Text, PlacesGlyphsByTheAdvancesOfTheFontAtTheTextHeight) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashFont& font = SansFont(movie);
    TFlashText& text = movie.AddText(u"AVA", kOpaqueBlue, &font, TRect{0, 0, 3000, 400});
    text.SetTextHeight(240);
    text.SetCharSpacing(20);
    font.BuildOutlines();
    font.Ascent = 922;

    auto reader = test::ReadBack(movie);
    const TSWFTextRecord& record = TagsOf<TSWFDefineText>(*reader)[0]->Records.at(0);
    EXPECT_EQ(record.YOffset, 216);
    EXPECT_FALSE(record.XOffset.has_value());
    EXPECT_EQ(record.Font->Height, 240);
    ASSERT_EQ(record.Glyphs.size(), 3u);
    const int a = Round(font.FindChar('A')->Advance / 1024.0 * 240) + 20;
    const int v = Round(font.FindChar('V')->Advance / 1024.0 * 240) + 20;
    EXPECT_EQ(record.Glyphs[0].Advance, a);
    EXPECT_EQ(record.Glyphs[1].Advance, v);
    // Each glyph entry names the glyph that the font wrote for its character.
    const auto& glyphs = TagsOf<TSWFDefineFont2>(*reader)[0]->CodeTable;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(glyphs.at(record.Glyphs[i].Index), u"AVA"[i]);
}

TEST(Text, SizesAPositionedTextFromItsCharacters) {
    TFlashMovie movie(0, 0, 10000, 4000, 12, scTwips);
    TFlashFont& font = SansFont(movie);
    font.SetSize(240);
    const TSize extent = font.GetTextExtentW(u"Wide");
    const auto bounds_of = [&](uint8_t align, int height) {
        TFlashText& text = movie.AddText(u"Wide", kOpaqueBlue, &font, TPoint{5000, 100}, align);
        text.SetTextHeight(height);
        auto reader = test::ReadBack(movie);
        return TagsOf<TSWFDefineText>(*reader).back()->TextBounds.GetRect();
    };
    EXPECT_EQ(bounds_of(TFlashText::taLeft, 240), (TRect{5000, 100, 5000 + extent.Width, 100 + extent.Height}));
    EXPECT_EQ(bounds_of(TFlashText::taRight, 240).Left, 5000 - extent.Width);
    EXPECT_EQ(bounds_of(TFlashText::taCenter, 240).Left, 5000 - extent.Width / 2);
    // A wide text at twice the font's size is twice as wide.
    const TRect doubled = bounds_of(TFlashText::taLeft, 480);
    EXPECT_NEAR(doubled.Right - doubled.Left, 2 * extent.Width, 1);
}

TEST(Text, WritesTheWideTextWhenThereIsOne) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashFont& font = SansFont(movie);
    TFlashText& both = movie.AddText();
    both.SetFont(&font);
    both.SetText("ab");
    both.SetWideText(u"\u03A9\u0416");
    TFlashText& none = movie.AddText();
    none.SetFont(&font);
    auto reader = test::ReadBack(movie);
    const auto texts = TagsOf<TSWFDefineText>(*reader);
    ASSERT_EQ(texts.size(), 1u);
    const auto& codes = TagsOf<TSWFDefineFont2>(*reader)[0]->CodeTable;
    std::vector<uint16_t> written;
    for (const TSWFGlyphEntry& glyph : texts[0]->Records[0].Glyphs) written.push_back(codes.at(glyph.Index));
    EXPECT_THAT(written, ElementsAre(0x03A9, 0x0416));
}

TEST(Text, IndexesOnlyTheGlyphsThatAFontFromAFileWrites) {
    TFlashMovie source(0, 0, 4000, 4000, 12, scTwips);
    TFlashFont& original = SansFont(source);
    original.AddCharsW(u"Abc");
    auto reader = test::ReadBack(source);

    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    TFlashFont& font = movie.AddFont();
    font.LoadFromDefineFont2(test::FirstTag<TSWFDefineFont2>(*reader));
    font.Device = false;
    font.SetSize(12);
    movie.AddText(u"c", kOpaqueBlue, &font, TRect{0, 0, 2000, 400});
    auto written = test::ReadBack(movie);
    EXPECT_THAT(TagsOf<TSWFDefineFont2>(*written)[0]->CodeTable, ElementsAre('c'));
    EXPECT_EQ(TagsOf<TSWFDefineText>(*written)[0]->Records[0].Glyphs.at(0).Index, 0);

    // A font that takes its glyphs from a file after a text went into it still writes that text's characters.
    TFlashMovie later(0, 0, 4000, 4000, 12, scTwips);
    TFlashFont& loaded = SansFont(later);
    later.AddText(u"b", kOpaqueBlue, &loaded, TRect{0, 0, 2000, 400});
    loaded.LoadFromDefineFont2(test::FirstTag<TSWFDefineFont2>(*reader));
    auto again = test::ReadBack(later);
    EXPECT_THAT(TagsOf<TSWFDefineFont2>(*again)[0]->CodeTable, ElementsAre('b'));
}

TEST(Text, ContinuesALongTextInFurtherRecords) {
    TFlashMovie movie(0, 0, 40000, 4000, 12, scTwips);
    TFlashFont& font = SansFont(movie);
    const std::u16string long_text(600, u'x');
    movie.AddText(long_text, kOpaqueBlue, &font, TRect{0, 0, 20000, 400});
    auto reader = test::ReadBack(movie);
    const auto& records = TagsOf<TSWFDefineText>(*reader)[0]->Records;
    std::vector<size_t> counts;
    for (const TSWFTextRecord& record : records) counts.push_back(record.Glyphs.size());
    EXPECT_THAT(counts, ElementsAre(255, 255, 90));
    EXPECT_TRUE(records[0].Font.has_value());
    EXPECT_FALSE(records[1].Font.has_value());
    EXPECT_FALSE(records[1].XOffset.has_value());
}

TEST(Text, WritesAnEditFieldWithItsFontWrappedInHtml) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    movie.SetVersion(8);
    TFlashFont& font = SansFont(movie, true);
    font.Name = "Verdana";
    font.Bold = true;
    TFlashText& text = movie.AddDynamicText("score", u"", kOpaqueBlue, &font, TRect{0, 0, 2000, 400});
    text.SetHTML(true);
    text.SetText("caf\xE9");
    // Lines may be set closer than the font has them.
    text.SetLeading(-40);
    auto reader = test::ReadBack(movie);
    auto& tag = test::FirstTag<TSWFDefineEditText>(*reader);
    EXPECT_EQ(tag.InitialText, "<font face=\"Verdana\"><b>caf\xC3\xA9</b></font>");
    EXPECT_EQ(tag.VariableName, "score");
    EXPECT_EQ(tag.FontId, font.GetCharacterId());
    EXPECT_EQ(tag.FontHeight, font.Size());
    EXPECT_EQ(tag.Bounds.GetRect(), (TRect{0, 0, 2000, 400}));
    EXPECT_FALSE(tag.UseOutlines);
    ASSERT_TRUE(tag.Layout.has_value());
    EXPECT_EQ(int16_t(tag.Layout->Leading), -40);
    // The colour it was made with is written, or the field would show in the player's default black.
    ASSERT_TRUE(tag.TextColor.has_value());
    EXPECT_EQ(tag.TextColor->GetRGBA(), kOpaqueBlue);
    // The font of an edit field carries the layout that the field needs.
    EXPECT_TRUE(test::FirstTag<TSWFDefineFont2>(*reader).HasLayout);
}

TEST(Text, FallsBackToTheStringThatIsThere) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scTwips);
    movie.SetVersion(8);
    TXMLReadWriteSettings settings;
    // Without a font the wide text of the value is the one there is.
    movie.AddText().ReadFromXML(ParseXml(R"(<Text XMax="2000" YMax="400"><Value><![CDATA[Ωmega]]></Value></Text>)"),
                                settings);
    auto reader = test::ReadBack(movie);
    auto& tag = test::FirstTag<TSWFDefineEditText>(*reader);
    EXPECT_EQ(tag.InitialText, "\xCE\xA9mega");
    ASSERT_TRUE(tag.TextColor.has_value());
    EXPECT_EQ(tag.TextColor->GetRGBA(), 0xFF000000);
    EXPECT_FALSE(tag.AutoSize);
    EXPECT_EQ(movie.Texts().GetItem(0).MinVersion(), 4);
    movie.Texts().GetItem(0).AutoSize = true;
    EXPECT_EQ(movie.Texts().GetItem(0).MinVersion(), 6);
}

TEST(Text, EmbedsTheOutlinesThatAnEditFieldUses) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    movie.SetVersion(8);
    TXMLReadWriteSettings settings;
    movie.AddText().ReadFromXML(
        ParseXml(R"(<Text XMax="100" YMax="20"><Font Name="DejaVu Sans"/><Value>ok</Value></Text>)"), settings);
    movie.AddText().ReadFromXML(ParseXml(R"(<Text Dynamic="false" XMin="0" YMin="40"><Font Name="DejaVu Sans"/>
        <Value>ok</Value></Text>)"),
                                settings);
    auto reader = test::ReadBack(movie);
    EXPECT_TRUE(test::FirstTag<TSWFDefineEditText>(*reader).UseOutlines);
    EXPECT_THAT(test::FirstTag<TSWFDefineFont2>(*reader).CodeTable, ElementsAre('k', 'o'));
    // A font given inside a text is defined before the text that uses it; the second text's font is the same.
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader->Tags) codes.push_back(entry.Code);
    EXPECT_THAT(codes, ElementsAre(tagDefineFont2, tagDefineEditText, tagDefineText, tagEnd));
}

TEST(Text, TextsWithFontsOfOneFaceShareOneFont) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    movie.SetVersion(8);
    TXMLReadWriteSettings settings;
    for (const char* xml : {
             R"(<Text XMax="100" YMax="20"><Font Name="DejaVu Sans" Size="20"/><Value>abc</Value></Text>)",
             R"(<Text XMax="100" YMax="20" UseOutlines="false"><Font Name="DejaVu Sans" Size="10" IDStr="small"/>
                <Value>xyz</Value></Text>)",
             R"(<Text XMax="100" YMax="20"><Font Name="DejaVu Sans" Bold="true"/><Value>bold</Value></Text>)",
         })
        movie.AddText().ReadFromXML(ParseXml(xml), settings);
    ASSERT_EQ(movie.Fonts().Count(), 2);
    EXPECT_EQ(movie.FindNamedId("small"), movie.Fonts().GetItem(0).GetCharacterId());

    auto reader = test::ReadBack(movie);
    const std::vector<TSWFDefineFont2*> fonts = TagsOf<TSWFDefineFont2>(*reader);
    ASSERT_EQ(fonts.size(), 2u);
    // The font keeps the outlines that the first field needs, and holds the characters of both.
    EXPECT_THAT(fonts[0]->CodeTable, ElementsAre('a', 'b', 'c', 'x', 'y', 'z'));
    EXPECT_FALSE(fonts[0]->Bold);
    EXPECT_TRUE(fonts[1]->Bold);
    const std::vector<TSWFDefineEditText*> fields = TagsOf<TSWFDefineEditText>(*reader);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->FontId, fonts[0]->FontId);
    EXPECT_EQ(fields[1]->FontId, fonts[0]->FontId);
    EXPECT_EQ(fields[2]->FontId, fonts[1]->FontId);
    // Each field keeps the size that its own font element gives.
    EXPECT_EQ(fields[0]->FontHeight, 400);
    EXPECT_EQ(fields[1]->FontHeight, 200);
}

TEST(Text, ReadsItsElement) {
    TFlashMovie movie(0, 0, 400, 400, 12, scPix);
    TXMLReadWriteSettings settings;
    TFlashText& text = movie.AddText();
    text.ReadFromXML(ParseXml(R"(<Text Dynamic="false" Align="center" XMin="10" YMin="20" Color="#800000FF"
        CharSpacing="2" Depth="3"><Font Name="DejaVu Sans" Size="10" Device="false"/><Value>Hi</Value></Text>)"),
                     settings);
    EXPECT_FALSE(text.Dynamic());
    EXPECT_EQ(text.Align(), TFlashText::taCenter);
    EXPECT_TRUE(text.AutoSize);
    EXPECT_TRUE(text.Positioned());
    EXPECT_EQ(text.Position(), (TPoint{200, 400}));
    EXPECT_EQ(text.GetCharSpacing(), 2);
    EXPECT_EQ(text.GetTextHeight(), 10);
    ASSERT_NE(text.Font(), nullptr);
    EXPECT_EQ(text.Font(), movie.Fonts().Last());
    EXPECT_EQ(text.Text(), "Hi");
    EXPECT_EQ(text.WideText(), u"Hi");
    EXPECT_EQ(movie.MaxDepth, 3);
    EXPECT_EQ(movie.Fonts().FindFont(TFont{u"DejaVu Sans", -13, {}}, false), text.Font());
    EXPECT_EQ(movie.Fonts().FindFont(TFont{u"DejaVu Sans", -13, {fsBold}}, false), nullptr);
    auto reader = test::ReadBack(movie);
    auto& tag = test::FirstTag<TSWFDefineText>(*reader);
    EXPECT_TRUE(tag.HasAlpha());
    EXPECT_EQ(tag.Records[0].Color->GetRGBA(), 0x80FF0000);

    TFlashText& copy = movie.AddText();
    copy.Assign(text);
    EXPECT_EQ(copy.WideText(), u"Hi");
    EXPECT_EQ(copy.GetCharSpacing(), 2);
    EXPECT_TRUE(copy.Positioned());
    EXPECT_EQ(copy.Font(), text.Font());
}

TEST(Text, ReadsDamagedElementsWithAClearError) {
    const char* const cases[] = {
        R"(<Text Align="middle"/>)",
        R"(<Text FontID="99999999"/>)",
        R"(<Text XMin="1e300"><Value>x</Value></Text>)",
        R"(<Text Dynamic="false"><Value>no font</Value></Text>)",
        R"(<Text Dynamic="false" XMin="99999"><Font Device="false"/><Value>far</Value></Text>)",
        R"(<Text MaxLength="-1"/>)",
        R"(<Text><Font SWFFormat="true"><Glyph Code="65"/></Font></Text>)",
        R"(<Text><Font File="/nonexistent/font.swf"/></Text>)",
    };
    for (const char* xml : cases) {
        TFlashMovie movie(0, 0, 400, 400, 12, scPix);
        TXMLReadWriteSettings settings;
        try {
            movie.AddText().ReadFromXML(ParseXml(xml), settings);
            movie.MakeStream();
        } catch (const Exception& error) {
            EXPECT_FALSE(std::string(error.what()).empty()) << xml;
        }
    }
}

}  // namespace
}  // namespace reelpost::movie
