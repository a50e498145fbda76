#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/flash_font.h"
#include "movie/flash_text.h"
#include "movie/glyph_outline.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/text_tags.h"

namespace reelpost::movie {
namespace {

using namespace swf;
using testing::ElementsAre;

std::vector<uint16_t> CodesOf(const TFlashFont& font) {
    std::vector<uint16_t> codes;
    for (const auto& character : font.CharList()) codes.push_back(character->Code());
    return codes;
}

/// A movie in twips with an embedded font of an installed face, and the warnings told while it lives.
struct FontScene {
    FontScene() {
        font.Name = "DejaVu Sans";
        font.Device = false;
    }
    std::vector<std::string> warnings;
    const ScopedWarningHandler handler{[this](const std::string& message) { warnings.push_back(message); }};
    TFlashMovie movie{0, 0, 100, 100, 12, scTwips};
    TFlashFont& font = movie.AddFont();
};

TLogFont Request(std::string face, int weight = 400, bool italic = false) {
    TLogFont record;
    record.FaceName = std::move(face);
    record.Height = -1024;
    record.Weight = weight;
    record.Italic = italic;
    return record;
}

TEST(Font, KeepsItsCharactersSortedAndMarksThemUsed) {
    TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
    TFlashFont& font = movie.AddFont();
    EXPECT_TRUE(font.AddChar('B'));
    EXPECT_TRUE(font.AddChar('A'));
    font.GetChar(0).Used = false;
    EXPECT_FALSE(font.AddChar('A'));
    EXPECT_THAT(CodesOf(font), ElementsAre('A', 'B'));
    EXPECT_TRUE(font.GetChar(0).Used);
    EXPECT_FALSE(font.IsWide());
    EXPECT_EQ(movie.Version(), 5);

    font.AddChar(0x4E2D);
    EXPECT_TRUE(font.IsWide());
    EXPECT_EQ(movie.Version(), 6);
}

TEST(Font, TakesLanguageAndEncodingFromTheCharacterSet) {
    TFlashFont font(nullptr);
    font.SetCharset(128);
    EXPECT_EQ(font.LanguageCode, 2);
    EXPECT_EQ(font.Encoding, TFlashFont::feShiftJIS);
    font.SetCharset(0);
    EXPECT_EQ(font.LanguageCode, 0);
    EXPECT_EQ(font.Encoding, TFlashFont::feANSI);
    // A character set of no language that players know names none, which they accept.
    for (const uint8_t unlisted : {77, 130, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255}) {
        font.SetCharset(128);
        font.SetCharset(unlisted);
        EXPECT_EQ(font.LanguageCode, 0) << int(unlisted);
        EXPECT_EQ(font.Encoding, TFlashFont::feUnicode) << int(unlisted);
    }

    TLogFont record = Request("DejaVu Sans", 600);
    record.Height = 18;
    record.CharSet = 1;
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    TFlashFont& named = movie.AddFont();
    named.SetFontInfo(record);
    EXPECT_FALSE(named.Bold);
    EXPECT_EQ(named.Size(), 360);
    EXPECT_EQ(named.GetSize(), 18);
    EXPECT_EQ(named.Encoding, TFlashFont::feUnicode);
    EXPECT_EQ(named.FaceRecord().Height, -1024);
}

TEST(Font, ReadsTheDefaultsOfAnEmptyElement) {
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    TXMLReadWriteSettings settings;
    TFlashFont& font = movie.AddFont();
    font.ReadFromXML(ParseXml("<Font/>"), settings);
    EXPECT_TRUE(font.Device);
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size(), 240);
    EXPECT_EQ(font.LanguageCode, 1);
    EXPECT_EQ(font.Encoding, TFlashFont::feUnicode);
    font.ReadFromXML(ParseXml(R"(<Font EncodingType="ansi" Bold="true" Name="DejaVu Sans"/>)"), settings);
    EXPECT_EQ(font.Encoding, TFlashFont::feANSI);
    EXPECT_TRUE(font.Bold);
    EXPECT_THROW(font.ReadFromXML(ParseXml(R"(<Font EncodingType="EBCDIC"/>)"), settings), EConvertError);
}

TEST(FontOutline, RoundsFixedValuesHalfToEven) {
    const std::pair<Fixed, int> cases[] = {
        {5 << 16, 5},     {(5 << 16) + 0x8000, 6},   {(4 << 16) + 0x8000, 4},   {(4 << 16) + 0x8001, 5},
        {-(3 << 16), -3}, {-(2 << 16) - 0x8000, -2}, {-(2 << 16) - 0x4000, -2},
    };
    for (const auto& [value, rounded] : cases) EXPECT_EQ(FixedToInt(value), rounded) << value;
}

TEST(FontOutline, SplitsASplineAtTheMidpointsOfItsControlPoints) {
    constexpr Fixed kOne = 1 << 16;
    const auto point = [](int x, int y) { return TFixedPoint{x * kOne, y * kOne}; };
    TOutlinePolygon polygon{point(0, 0), {}};
    polygon.Curves.push_back({TOutlineCurve::ckLines, {point(0, 700)}});
    // The midpoint of (101, 0) and (200, 101) is (150.5, 50.5), which rounds to even.
    polygon.Curves.push_back({TOutlineCurve::ckQuadratic, {point(101, 0), point(200, 101), point(200, 200)}});
    ShapeRecords records;
    TFlashEdges edges(records);
    PolygonsToEdges({polygon}, edges);

    std::vector<TSWFCurvedEdgeRecord> curves;
    for (const TSWFShapeRecord& record : records)
        if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record)) curves.push_back(*curve);
    ASSERT_EQ(curves.size(), 2u);
    // From (0, 700): through (101, 0) to (150, 50), then through (200, 101) to (200, 200); Y downwards.
    EXPECT_EQ((TRect{curves[0].ControlX, curves[0].ControlY, curves[0].AnchorX, curves[0].AnchorY}),
              (TRect{101, 700, 49, -50}));
    EXPECT_EQ((TRect{curves[1].ControlX, curves[1].ControlY, curves[1].AnchorX, curves[1].AnchorY}),
              (TRect{50, -51, 0, -99}));
    EXPECT_EQ(edges.GetBounds().Top, -700);
    // The polygon is closed by a line back to its start.
    EXPECT_TRUE(std::holds_alternative<TSWFStraightEdgeRecord>(records.back()));
}

TEST(FontOutline, GivesAFaceRecordForAnyName) {
    TFlashFont font(nullptr);
    font.Name = "No Such Face Anywhere";
    font.Bold = true;
    font.SmallText = true;
    const TLogFont record = BuildFaceRecord(font);
    EXPECT_EQ(record.FaceName, "No Such Face Anywhere");
    EXPECT_EQ(record.Height, -1024);
    EXPECT_EQ(record.Weight, 700);
    EXPECT_EQ(record.Quality, 3);
    // The font it stands for is substituted, and still has outlines.
    EXPECT_FALSE(TInstalledFont(record).GlyphOutline('x').empty());

    font.Name = "dejavu sans";
    font.Bold = false;
    font.SmallText = false;
    const TLogFont installed = BuildFaceRecord(font);
    EXPECT_EQ(installed.FaceName, "DejaVu Sans");
    EXPECT_EQ(installed.Weight, 400);
    EXPECT_EQ(installed.Quality, 4);
}

TEST(FontOutline, StandsLiberationSansInForArial) {
    EXPECT_EQ(TInstalledFont(Request("Arial")).FamilyName(), "Liberation Sans");
    EXPECT_EQ(TInstalledFont(Request("Arial", 700, true)).FamilyName(), "Liberation Sans");
}

TEST(FontOutline, MeasuresInAnEmSquareOf1024Units) {
    const TInstalledFont font(Request("DejaVu Sans"));
    const TTextMetrics metrics = font.GetTextMetrics();
    EXPECT_GT(metrics.Ascent, 700);
    EXPECT_GT(metrics.Descent, 100);
    EXPECT_EQ(metrics.Height, metrics.Ascent + metrics.Descent);
    EXPECT_EQ(metrics.InternalLeading, metrics.Height - 1024);
    EXPECT_LT(metrics.UnderlinePosition, 0);
    EXPECT_GT(metrics.UnderlineSize, 0);
    EXPECT_GT(metrics.StrikeOutPosition, 0);
    EXPECT_LT(metrics.StrikeOutPosition, metrics.Ascent);
    EXPECT_GT(metrics.StrikeOutSize, 0);
    const TSize extent = font.TextExtent(u"WW");
    EXPECT_EQ(extent.Width, 2 * font.Advance('W'));
    EXPECT_EQ(extent.Height, metrics.Height);
    // Bold is wider, whether the family has a bold face or it is made.
    EXPECT_GT(TInstalledFont(Request("DejaVu Sans", 700)).Advance('W'), font.Advance('W'));
}

TEST(FontOutline, SlantsAFaceThatHasNoItalic) {
    // This family has one upright face only.
    const TInstalledFont upright(Request("DejaVu Math TeX Gyre"));
    const TInstalledFont slanted(Request("DejaVu Math TeX Gyre", 400, true));
    ASSERT_EQ(slanted.FamilyName(), upright.FamilyName());
    const auto top_x = [](const TInstalledFont& font) {
        Fixed x = 0, top = INT32_MIN;
        for (const TOutlinePolygon& polygon : font.GlyphOutline('l'))
            for (const TOutlineCurve& curve : polygon.Curves)
                for (const TFixedPoint& point : curve.Points)
                    if (point.Y > top || (point.Y == top && point.X > x))
                        std::tie(top, x) = std::make_pair(point.Y, point.X);
        return x;
    };
    EXPECT_GT(top_x(slanted), top_x(upright) + (100 << 16));
}

TEST(Font, BuildsOutlinesAndAdvancesForItsUsedCharacters) {
    TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    font.AddChars(" I");
    font.BuildOutlines();
    const TFlashChar& space = *font.FindChar(' ');
    EXPECT_TRUE(space.ShapeRecords().empty());
    EXPECT_GT(space.Advance, 200);
    const TFlashChar& letter = *font.FindChar('I');
    EXPECT_TRUE(letter.HasOutline);
    ShapeRecords records = letter.ShapeRecords();
    const TRect bounds = TFlashEdges(records).GetBounds();
    // A capital stands on the baseline, about three quarters of the em high.
    EXPECT_EQ(bounds.Bottom, 0);
    EXPECT_LT(bounds.Top, -700);
    EXPECT_GT(bounds.Top, -800);
    EXPECT_GT(font.Ascent, 0);
}

TEST(Font, WarnsOfTheCharactersItHasNoGlyphsFor) {
    std::vector<std::string> warnings;
    const ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    // Han characters and one of the private use area, among letters, a line break and a tab that need no glyph.
    font.AddCharsW(u"ab\u4E2D\n\t\uE000\u6587");
    font.BuildOutlines();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "The font \"DejaVu Sans\" has no glyphs for \"\u4E2D\u6587\uE000\" (U+4E2D, U+6587, U+E000), "
              "which show as empty boxes");
    // Each character is told of once, and a face that stands in for another is named with it.
    font.AddCharsW(u"\u4E2D");
    font.BuildOutlines();
    EXPECT_EQ(warnings.size(), 1u);
    TFlashFont& other = movie.AddFont();
    other.Name = "No Such Face";
    other.AddCharsW(u"ok\uE000");
    other.BuildOutlines();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_THAT(warnings[1], testing::StartsWith("The font \"No Such Face\" (drawn with \""));
    EXPECT_THAT(warnings[1], testing::HasSubstr("no glyphs for \"\uE000\" (U+E000)"));
}

TEST(Font, TakesTheEightBitTwinOfAWideTextForTheCharactersItStandsFor) {
    FontScene scene;
    auto& [warnings, handler, movie, font] = scene;
    // A text keeps its characters in UTF-16 and in 8-bit codes of the Western code page, where they are 80, 82, 83.
    movie.AddText(u"\u20AC\u201A\u0192", 0xFF000000, &font, TPoint{0, 0}, 0);
    TFlashText& eight_bit = movie.AddText();
    eight_bit.SetFont(&font);
    eight_bit.SetText("\x83\x80");
    movie.PlaceObject(eight_bit, 1);
    font.BuildOutlines();
    EXPECT_THAT(warnings, testing::IsEmpty());
    std::vector<uint16_t> characters;
    for (const auto& character : font.CharList()) characters.push_back(character->UnicodeCode());
    EXPECT_THAT(characters, ElementsAre(0x0192, 0x201A, 0x20AC));

    // The 8-bit text draws the glyphs of the characters its codes stand for.
    auto reader = test::ReadBack(movie);
    const auto& tag = test::FirstTag<TSWFDefineFont2>(*reader);
    EXPECT_THAT(tag.CodeTable, ElementsAre(0x0192, 0x201A, 0x20AC));
    std::vector<uint16_t> drawn;
    for (const TSWFTagInfo& entry : reader->Tags)
        if (const auto* text = dynamic_cast<const TSWFDefineText*>(entry.TagObject.get());
            text && text->CharacterId == eight_bit.GetCharacterId())
            for (const TSWFGlyphEntry& glyph : text->Records.front().Glyphs)
                drawn.push_back(tag.CodeTable[glyph.Index]);
    EXPECT_THAT(drawn, ElementsAre(0x0192, 0x20AC));
}

TEST(Font, TakesEightBitCodesInTheCodePageOfItsCharacterSet) {
    struct Case {
        uint8_t char_set;
        std::string bytes;
        std::vector<uint16_t> characters;
    };
    const Case cases[] = {
        {0, "\x80\xA5", {0x00A5, 0x20AC}},
        {238, "\xA5\xB9", {0x0104, 0x0105}},
        {204, "\xC0\xFF", {0x0410, 0x044F}},
        {161, "\xC1", {0x0391}},
        {222, "\xA1", {0x0E01}},
        // A byte that starts a pair of bytes stands for what the Western code page has.
        {128, "\xB1\x82", {0x201A, 0xFF71}},
    };
    for (const Case& c : cases) {
        FontScene scene;
        auto& [warnings, handler, movie, font] = scene;
        font.SetCharset(c.char_set);
        TFlashText& text = movie.AddText();
        text.SetFont(&font);
        text.SetText(c.bytes);
        movie.PlaceObject(text, 1);
        std::vector<uint16_t> characters;
        for (const auto& character : font.CharList()) characters.push_back(character->UnicodeCode());
        EXPECT_EQ(characters, c.characters) << int(c.char_set);
        // A character that the face lacks is named as the one drawn.
        font.BuildOutlines();
        for (const std::string& warning : warnings) {
            for (size_t at = warning.find("U+"); at != std::string::npos; at = warning.find("U+", at + 2)) {
                const auto named = uint16_t(std::stoi(warning.substr(at + 2, 4), nullptr, 16));
                EXPECT_THAT(c.characters, testing::Contains(named)) << warning;
            }
        }
        const auto reader = test::ReadBack(movie);
        EXPECT_FALSE(test::FirstTag<TSWFDefineFont2>(*reader).CodeTable.empty());
    }
}

TEST(Font, WritesEightBitCodesInTheirOrderEachWithItsGlyph) {
    TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    font.Device = false;
    font.AddChars("\x80\xE9");
    // The character list follows the characters that the codes stand for: e-acute, then the euro sign.
    EXPECT_THAT(CodesOf(font), ElementsAre(0xE9, 0x80));
    EXPECT_EQ(font.GetChar(1).UnicodeCode(), 0x20AC);
    font.SetHasLayout(true);

    auto reader = test::ReadBack(movie);
    auto& tag = test::FirstTag<TSWFDefineFont2>(*reader);
    EXPECT_THAT(tag.CodeTable, ElementsAre(0x80, 0xE9));
    EXPECT_FALSE(tag.WideCodes);
    EXPECT_TRUE(tag.ANSI);
    ASSERT_EQ(tag.AdvanceTable.size(), 2u);
    EXPECT_EQ(tag.AdvanceTable[0], font.FindChar(0x80)->Advance);
    EXPECT_EQ(tag.AdvanceTable[1], font.FindChar(0xE9)->Advance);

    // Read back, each glyph goes to its own code.
    TFlashFont loaded(&movie);
    loaded.LoadFromDefineFont2(tag);
    for (const uint16_t code : {0x80, 0xE9}) {
        TFlashChar* character = loaded.FindChar(code);
        ASSERT_NE(character, nullptr);
        ShapeRecords ours = character->ShapeRecords(), theirs = font.FindChar(code)->ShapeRecords();
        EXPECT_EQ(TFlashEdges(ours).GetBounds(), TFlashEdges(theirs).GetBounds()) << code;
        EXPECT_EQ(character->Advance, font.FindChar(code)->Advance);
        EXPECT_FALSE(character->Used);
    }
}

TEST(Font, WritesADeviceFontWithoutGlyphsUnlessAStaticTextUsesIt) {
    TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
    TFlashFont& device = movie.AddFont();
    device.Name = "DejaVu Sans";
    device.AddCharsW(u"ab");
    TFlashFont& used = movie.AddFont();
    used.Assign(device);
    used.SetCharacterId(2);
    used.Usage = TFlashFont::fuStaticText;
    auto reader = test::ReadBack(movie);
    std::vector<size_t> glyphs;
    for (const TSWFTagInfo& entry : reader->Tags)
        if (const auto* font = dynamic_cast<const TSWFDefineFont2*>(entry.TagObject.get()))
            glyphs.push_back(font->GlyphShapes.size());
    EXPECT_THAT(glyphs, ElementsAre(0, 2));
}

TEST(Font, LoadsTheFontOfItsNameFromAMovieFile) {
    TFlashMovie source(0, 0, 100, 100, 12, scTwips);
    for (const char* name : {"DejaVu Sans", "DejaVu Serif"}) {
        TFlashFont& font = source.AddFont();
        font.Name = name;
        font.Device = false;
        font.AddCharsW(u"Ab");
    }
    source.MakeStream();
    TMemoryStream file;
    source.SaveToStream(file);

    TFlashFont font(nullptr);
    font.Name = "DejaVu Serif";
    file.SetPosition(0);
    font.LoadFromStream(file);
    ASSERT_EQ(font.CharList().size(), 2u);
    EXPECT_TRUE(font.FindChar('A')->HasOutline);
    EXPECT_EQ(font.Encoding, TFlashFont::feUnicode);

    TFlashFont missing(nullptr);
    missing.Name = "Nothing";
    file.SetPosition(0);
    missing.LoadFromStream(file);
    EXPECT_TRUE(missing.CharList().empty());
}

TEST(Font, TakesTheFontsOfOtherEncodersMoviesGlyphForGlyph) {
    int fonts = 0;
    for (const Path& file : test::SampleFiles("swf")) {
        TSWFStreamReader original(file);
        original.ScanTags(true, true);
        const TSWFDefineFont2* source = nullptr;
        for (const TSWFTagInfo& entry : original.Tags)
            if (entry.Code == tagDefineFont2 && source == nullptr)
                source = dynamic_cast<const TSWFDefineFont2*>(entry.TagObject.get());
        if (source == nullptr || source->CodeTable.empty()) continue;
        ++fonts;
        TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
        TFlashFont& font = movie.AddFont();
        font.LoadFromFile(file.string());
        font.Device = false;
        for (const auto& character : font.CharList()) character->Used = true;
        auto reader = test::ReadBack(movie);
        const auto& written = test::FirstTag<TSWFDefineFont2>(*reader);
        ASSERT_EQ(written.CodeTable.size(), source->CodeTable.size()) << file;
        // The glyphs may come in another order; each must still stand beside its own code.
        for (size_t i = 0; i < source->CodeTable.size(); ++i) {
            const auto at = std::ranges::find(written.CodeTable, source->CodeTable[i]) - written.CodeTable.begin();
            ASSERT_LT(static_cast<size_t>(at), written.CodeTable.size()) << file;
            ShapeRecords ours = written.GlyphShapes[at], theirs = source->GlyphShapes[i];
            EXPECT_EQ(TFlashEdges(ours).GetBounds(), TFlashEdges(theirs).GetBounds()) << file << " " << i;
            if (source->HasLayout) {
                EXPECT_EQ(written.AdvanceTable[at], source->AdvanceTable[i]) << file;
            }
        }
    }
    if (fonts == 0) GTEST_SKIP() << "no sample movies with fonts";
}

TEST(Font, RefusesDamagedFontData) {
    TFlashMovie source(0, 0, 100, 100, 12, scTwips);
    TFlashFont& font = source.AddFont();
    font.Name = "DejaVu Sans";
    font.Device = false;
    font.AddCharsW(u"Ag");
    auto reader = test::ReadBack(source);
    auto& tag = test::FirstTag<TSWFDefineFont2>(*reader);
    const Bytes body = BytesWrittenBy([&](TBitsEngine& engine) { tag.WriteTagBody(engine); });
    {
        TMemoryStream whole(body);
        TFlashFont loaded(nullptr);
        loaded.LoadFromStream(whole);
        EXPECT_EQ(loaded.CharList().size(), 2u);
    }
    for (size_t cut : {1, 4, 10, 20, 40}) {
        TMemoryStream damaged(Bytes(body.begin(), body.end() - cut));
        TFlashFont loaded(nullptr);
        EXPECT_THROW(loaded.LoadFromStream(damaged), Exception) << cut;
    }
    Bytes scrambled(body.begin(), body.end());
    for (size_t i = 8; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
    TMemoryStream damaged(scrambled);
    TFlashFont loaded(nullptr);
    try {
        loaded.LoadFromStream(damaged);
    } catch (const Exception& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

TEST(Font, MovesAheadWithTheMovieDefinitions) {
    TFlashMovie movie(0, 0, 100, 100, 12, scTwips);
    movie.AddRectangle(0, 0, 10, 10);
    movie.ShowFrame();
    TFlashFont& font = movie.AddFont();
    movie.ShowFrame();
    movie.MoveResources(0, 0, -1);
    EXPECT_EQ(movie.ObjectList().front().get(), &font);
}

}  // namespace
}  // namespace reelpost::movie
