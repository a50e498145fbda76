#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "movie/button.h"
#include "movie/description/element_names.h"
#include "movie/description/files_outside_folder.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "platform/base/zlib_stream.h"
#include "platform/graphics/metafile_canvas.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"
#include "swf/actions/action.h"
#include "swf/tags/button_tags.h"
#include "swf/tags/do_action.h"

namespace reelpost::movie {
namespace {

using namespace swf;
using test::TempFolder;

/// A movie of 100 by 50 pixels, made from the description.
struct Described {
    explicit Described(std::string_view xml, bool read_header = true) { Load(xml, read_header); }
    bool Load(std::string_view xml, bool read_header = true) { return movie.LoadFromXML(ParseXml(xml), read_header); }
    /// The file that the movie makes now.
    std::string Bytes() {
        movie.MakeStream();
        TMemoryStream file;
        movie.SaveToStream(file);
        return {reinterpret_cast<const char*>(file.Data().data()), file.Data().size()};
    }
    template <typename T>
    std::vector<T*> Objects() {
        std::vector<T*> found;
        for (const auto& object : movie.ObjectList())
            if (auto* typed = dynamic_cast<T*>(object.get())) found.push_back(typed);
        return found;
    }

    TFlashMovie movie{0, 0, 100, 50, 12, scPix};
};

TEST(Description, ReadsTheHeaderInTheUnitItStates) {
    struct Case {
        std::string_view xml;
        TRect frame;
        bool compressed;
    };
    // Without a unit, or with an unknown one, coordinates are pixels.
    const Case cases[] = {
        {R"(<Flash XMin="0" YMin="0" XMax="550" YMax="400"/>)", {0, 0, 11000, 8000}, true},
        {R"(<Flash SystemCoord="twips" XMin="0" YMin="0" XMax="550" YMax="400"/>)", {0, 0, 550, 400}, true},
        {R"(<SWF SystemCoord="Pix" XMin="1" YMin="2" XMax="30" YMax="40"/>)", {20, 40, 600, 800}, false},
        {R"(<SWF SystemCoord="inches" XMin="0" YMin="0" XMax="5" YMax="5" Compressed="true"/>)",
         {0, 0, 100, 100},
         true},
    };
    for (const Case& c : cases) {
        Described described(c.xml);
        EXPECT_EQ(described.movie.FrameRect(), c.frame) << c.xml;
        EXPECT_EQ(described.movie.Compressed(), c.compressed) << c.xml;
    }
    Described versioned(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1" FPS="24" Version="7" BgColor="#102030"/>)");
    EXPECT_EQ(versioned.movie.Version(), 7);
    EXPECT_EQ(versioned.movie.GetFPS(), 24);
    EXPECT_EQ(versioned.movie.GetBackgroundColor().GetRGB().Green, 0x20);
}

TEST(Description, RefusesHeaderValuesTheFileCannotHoldByName) {
    // The rate is stored in eight bits and eight bits of fraction, the version in a byte.
    const std::string_view cases[] = {
        R"(FPS="256")", R"(FPS="1e30")", R"(FPS="-5")", R"(FPS="nan")", R"(Version="300")", R"(Version="-1")",
    };
    for (const std::string_view attribute : cases) {
        TFlashMovie movie(0, 0, 1, 1, 12, scPix);
        const std::string xml = R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1" )" + std::string(attribute) + "/>";
        try {
            movie.LoadFromXML(ParseXml(xml), true);
            ADD_FAILURE() << attribute;
        } catch (const EXmlError& error) {
            const std::string name(attribute.substr(0, attribute.find('=')));
            EXPECT_NE(std::string(error.what()).find("\"" + name + "\""), std::string::npos) << error.what();
        }
        EXPECT_EQ(movie.GetFPS(), 12) << attribute;
    }
    Described fastest(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1" FPS="255.99"/>)");
    EXPECT_NEAR(fastest.movie.GetFPS(), 255.99, 1.0 / 256);
}

TEST(Description, FindsItsRootOrAnswersFalse) {
    Described described(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Frame/></Flash>)");
    XmlNode document("document");
    document.AddChild("Notes");
    document.Children().push_back(ParseXml(R"(<SWF XMin="0" YMin="0" XMax="10" YMax="10"><Frame/></SWF>)"));
    EXPECT_TRUE(described.movie.LoadFromXML(document, false));
    EXPECT_EQ(described.movie.FrameCount, 2);

    const std::string before = described.Bytes();
    EXPECT_FALSE(described.Load(R"(<Movie XMin="0" YMin="0" XMax="9" YMax="9"><Frame/></Movie>)"));
    EXPECT_EQ(described.Bytes(), before);
}

TEST(Description, CountsFramesByRepeatOrByTimeInHundredths) {
    struct Case {
        std::string_view frame;
        int frames;
    };
    const Case cases[] = {
        {R"(<Frame/>)", 1},
        {R"(<Frame Repeat="3" Time="1000"/>)", 3},
        {R"(<Frame Time="250"/>)", 30},
        // 12.5 frames rounds to even.
        {R"(<Frame Time="104.1666"/>)", 12},
        {R"(<Frame Time="0"/>)", 1},
        // Beyond what a movie can count, or before its start.
        {R"(<Frame Time="1e300"/>)", -1},
        {R"(<Frame Time="nan"/>)", -1},
        {R"(<Frame Repeat="-2"/>)", -1},
        {R"(<Frame Repeat="65536"/>)", -1},
    };
    for (const Case& c : cases) {
        const std::string xml =
            R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1" FPS="12">)" + std::string(c.frame) + "</Flash>";
        TFlashMovie movie(0, 0, 1, 1, 12, scPix);
        if (c.frames < 0) {
            EXPECT_THROW(movie.LoadFromXML(ParseXml(xml), true), EInvalidOperation) << c.frame;
            continue;
        }
        movie.LoadFromXML(ParseXml(xml), true);
        EXPECT_EQ(movie.FrameCount, c.frames) << c.frame;
    }
    Described labelled(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Frame Label="start"/><Frame/></Flash>)");
    const auto labels = labelled.Objects<TSWFFrameLabel>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->Name, "start");
}

TEST(Description, SkipsABrokenTagWithAWarningAndIgnoresUnknownNames) {
    std::vector<std::string> warnings;
    ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    Described described(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1">
        <RemoveObject2 Depth="deep"/><Nonsense A="1"/><InitActions><Whatever/></InitActions>
        <RemoveObject2 Depth="3"/><Frame/></Flash>)");
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0],
              "Error reading node: 0\r <RemoveObject2 Depth=\"deep\"/>\n'deep' is not a valid value for attribute "
              "\"Depth\" of element \"RemoveObject2\" at line 2, column 9");
    const auto removals = described.Objects<TSWFRemoveObject2>();
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0]->Depth, 3);
    EXPECT_EQ(described.movie.FrameCount, 1);
    EXPECT_EQ(described.movie.ObjectList().size(), 2u);
}

TEST(Description, WarnsOfAttributesThatNoElementKnowsAndBuildsWithoutThem) {
    std::vector<std::string> warnings;
    ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    const auto shape = [](std::string_view extra, std::string_view corner) {
        return R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9">
            <Shape IDStr="box" Depth="1")" +
               std::string(extra) + R"(><SolidColor Color="#FF0000"/>
                <Edges><Rectangle XMin="0" YMin="0" XMax="5" )" +
               std::string(corner) + R"(/></Edges></Shape><Frame Repeat="2" Time="100"/></Flash>)";
    };
    Described plain(shape("", R"(YMax="5")"));
    ASSERT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
    Described misspelt(shape(R"( Colour="#00FF00" Dept="2")", R"(YMax="5" YMaxx="8")"));
    EXPECT_THAT(
        warnings,
        testing::ElementsAre(
            "The element \"Shape\" at line 2, column 13 has an attribute \"Colour\" that it does not use; it is "
            "ignored",
            "The element \"Shape\" at line 2, column 13 has an attribute \"Dept\" that it does not use; it is ignored",
            "The element \"Rectangle\" at line 3, column 24 has an attribute \"YMaxx\" that it does not use; it is "
            "ignored"));
    EXPECT_EQ(misspelt.Bytes(), plain.Bytes());

    // So are those in a file of actions.
    warnings.clear();
    const TempFolder folder;
    const Path actions = folder.Write("actions.xml", "<Actions>\n  <GotoFrame Frame=\"1\" Frmae=\"2\"/></Actions>");
    Described from_file(R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9"><Actions File=")" + actions.string() +
                        R"("/><Frame/></Flash>)");
    EXPECT_THAT(warnings,
                testing::ElementsAre("The element \"GotoFrame\" at line 2, column 3 of \"" + actions.string() +
                                     "\" has an attribute \"Frmae\" that it does not use; it is ignored"));

    // A tag element left out for an error is warned of once, whatever it holds after the error.
    warnings.clear();
    Described skipped(R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9">
        <PlaceObject2 Depth="deep" Ratio="3"><Matrix X="1"/></PlaceObject2><Frame/></Flash>)");
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_THAT(warnings[0], testing::StartsWith("Error reading node: 0"));

    // Code of a kind that no description knows is left out, and said so.
    warnings.clear();
    Described unknown_code(R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9">
        <DoAction CodeType="Source">trace(1);</DoAction><Frame/></Flash>)");
    EXPECT_THAT(warnings, testing::ElementsAre("The element \"DoAction\" at line 2, column 9 gives its code as "
                                               "\"Source\", which is no CodeType that a description knows; the code "
                                               "is left out"));
}

TEST(Description, WarnsOfValuesBeyondWhatTheMovieHoldsAndBuildsTheNearest) {
    const TempFolder folder;
    // A bitmap file of one pixel.
    const auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const Path dot = folder.Write("dot.bmp", "BM" + u32(58) + u32(0) + u32(54) + u32(40) + u32(1) + u32(1) +
                                                 std::string("\x01\0\x18\0", 4) + u32(0) + u32(4) + u32(2835) +
                                                 u32(2835) + u32(0) + u32(0) + std::string("\0\0\xFF\0", 4));
    // A WAV file of four silent samples.
    const Path wav = folder.Write("four.wav", "RIFF" + u32(44) + "WAVEfmt " + u32(16) + std::string("\x01\0\x01\0", 4) +
                                                  u32(11025) + u32(22050) + std::string("\x02\0\x10\0", 4) + "data" +
                                                  u32(8) + std::string(8, '\0'));
    const auto stops = [](int count) {
        std::string children;
        for (int i = 0; i < count; ++i) children += R"(<Stop Color="#FF0000"/>)";
        return children;
    };
    struct Case {
        std::string body;
        std::string warning;
    };
    const Case cases[] = {
        {R"(<Shape Depth="1"><Edges><Star XCenter="50" YCenter="50" R1="40" R2="20" Points="2000000000"/></Edges></Shape>)",
         R"(The "Star" element asks for 2000000000 points, which a movie cannot hold; it is built with 360)"},
        {R"(<Shape Depth="1"><Edges><Star XCenter="50" YCenter="50" R1="40" R2="20" Points="1"/></Edges></Shape>)",
         R"("Star" element asks for 1 points, which a movie cannot hold; it is built with 2)"},
        {R"(<Shape Depth="1"><Edges><Rectangle XMax="9" YMax="9"/></Edges><LinearGradient>)" + stops(5000) +
             "</LinearGradient></Shape>",
         R"("LinearGradient" element asks for 5000 stops, which a movie cannot hold; it is built with 15)"},
        {R"(<Shape Depth="1"><Edges><Rectangle XMax="9" YMax="9"/></Edges><RadialGradient>)" + stops(16) +
             "</RadialGradient></Shape>",
         R"("RadialGradient" element asks for 16 stops)"},
        {R"(<Shape Depth="1"><Edges><Line X="9" Y="0"/></Edges><LineStyle Width="4000" Color="#000000"/></Shape>)",
         R"("LineStyle" element asks for 80000 twips of line width, which a movie cannot hold; it is built with 65535)"},
        {R"(<Shape Depth="1"><Edges><Line X="9" Y="0"/></Edges><LineStyle Width="1" Color="#000000" Ext="0"/></Shape>)",
         R"("LineStyle" element asks for dashes "0", which draw nothing; it is built as a whole line)"},
        {R"(<Shape Depth="1"><Edges><Line X="9" Y="0"/></Edges><LineStyle Width="1" Color="#000000" Ext="-4"/></Shape>)",
         R"("LineStyle" element asks for -4 pixels of dash, which a movie cannot hold; it is built with 0)"},
        {R"(<Shape Depth="1"><Edges><Line X="9" Y="0"/></Edges><LineStyle Width="1" Color="#000000" Ext="4,300"/></Shape>)",
         R"(asks for 300 pixels of dash, which a movie cannot hold; it is built with 255)"},
        {R"(<Font Name="DejaVu Sans" Size="5000"/>)",
         R"("Font" element asks for 5000 as its size, which a movie cannot hold; it is built with 3276)"},
        {R"(<Text XMin="0" YMin="0" Height="70000"><Font Name="DejaVu Sans"/><Value>a</Value></Text>)",
         R"("Text" element asks for 70000 as its height, which a movie cannot hold; it is built with 3276)"},
        {R"(<Text XMin="0" YMin="0" LeftMargin="-3"><Font Name="DejaVu Sans"/><Value>a</Value></Text>)",
         R"("Text" element asks for -3 as its LeftMargin, which a movie cannot hold; it is built with 0)"},
        {R"(<Text XMin="0" YMin="0" Leading="2000"><Font Name="DejaVu Sans"/><Value>a</Value></Text>)",
         R"("Text" element asks for 2000 as its Leading, which a movie cannot hold; it is built with 1638)"},
        {R"(<Shape Depth="1"><Edges><Rectangle XMax="1000" YMax="9"/></Edges><ImageFill File=")" + dot.string() +
             R"("/></Shape>)",
         "An image fitted to a shape asks to be scaled by 20000"},
        {R"(<MorphShape Depth="1"><StartShape><Rectangle XMax="9" YMax="9"/></StartShape><EndShape>)"
         R"(<Rectangle XMax="19" YMax="19"/></EndShape><LinearGradient><StartShape>)" +
             stops(9) + "</StartShape><EndShape>" + stops(9) + "</EndShape></LinearGradient></MorphShape>",
         R"("LinearGradient" element asks for 9 stops, which a movie cannot hold; it is built with 8)"},
        {R"(<MorphShape Depth="1"><StartShape><Line X="9" Y="0"/></StartShape><EndShape><Line X="9" Y="9"/>)"
         R"(</EndShape><LineStyle StartWidth="1" EndWidth="4000" StartColor="#000000" EndColor="#000000"/>)"
         "</MorphShape>",
         R"("LineStyle" element asks for 80000 twips of line width, which a movie cannot hold; it is built with 65535)"},
        {R"(<Sound File=")" + wav.string() + R"(" WaveCompressBit="9"/>)",
         R"("Sound" element asks for 9 bits of ADPCM, which a movie cannot hold; it is built with 5)"},
        {R"(<Sound File=")" + wav.string() + R"(" WaveCompressBit="-2"/>)",
         R"("Sound" element asks for -2 bits of ADPCM, which a movie cannot hold; it is built with 0)"},
        {R"(<Sprite><Frame Repeat="70000"/></Sprite>)",
         R"("Frame" element asks for 70000 frames, which a movie cannot hold; it is built with 65535)"},
        // A sprite's frames are counted in 16 bits too.
        {R"(<Sprite><Frame Repeat="40000"/><Frame Repeat="40000"/></Sprite>)",
         R"("Frame" element asks for 40000 frames, which a movie cannot hold; it is built with 25535)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
        Described described(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="100">)" + c.body + "<Frame/></Flash>");
        EXPECT_THAT(warnings, testing::Contains(testing::HasSubstr(c.warning))) << c.body.substr(0, 200);
        described.Bytes();
    }
    // Dashes of no length leave the line whole: it is drawn.
    Described whole(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="100"><Shape Depth="1"><Edges><Line X="9" Y="0"/>)"
                    R"(</Edges><LineStyle Width="1" Color="#000000" Ext="0,0"/></Shape><Frame/></Flash>)");
    EXPECT_FALSE(whole.movie.Shapes().GetItem(0).IsDashed());
}

TEST(Description, LetsAFilterSkipElementsAndReportsProgress) {
    TFlashMovie movie(0, 0, 1, 1, 12, scPix);
    movie.OnReadNode = [](TFlashMovie&, const XmlNode& node, bool& accept) { accept = node.Name() != "Frame"; };
    std::vector<int> percents;
    movie.OnProgress = [&](TBasedSWFStream&, int percent, ProgressStage stage) {
        EXPECT_EQ(stage, ProgressStage::kLoadXml);
        percents.push_back(percent);
    };
    EXPECT_TRUE(movie.LoadFromXML(
        ParseXml(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Frame/><RemoveObject2 Depth="1"/><Frame/></Flash>)"),
        true));
    EXPECT_EQ(movie.FrameCount, 0);
    EXPECT_EQ(movie.ObjectList().size(), 1u);
    EXPECT_EQ(percents, (std::vector<int>{33, 67, 100}));
}

/// A mono wave file of 8-bit samples at 11025 Hz.
std::string Wave(size_t samples, uint8_t level) {
    const auto word = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
        return out;
    };
    const auto size = static_cast<uint32_t>(samples);
    return "RIFF" + word(36 + size, 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) + word(11025, 4) +
           word(11025, 4) + word(1, 2) + word(8, 2) + "data" + word(size, 4) + std::string(samples, char(level));
}

TEST(Description, UndoesEverythingWhenABuilderElementFails) {
    const TempFolder folder;
    const std::string first = folder.Write("first.wav", Wave(4000, 200)).string();
    const std::string second = folder.Write("second.wav", Wave(9000, 60)).string();
    for (const bool read_header : {false, true}) {
        Described described(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="50" FPS="10">
            <BackgroundSound File=")" +
                            first + R"("/>
            <Font IDStr="face" Name="DejaVu Sans" Device="false"/>
            <Shape IDStr="box" Depth="1" Color="#FF0000"><Edges><Rectangle Width="10" Height="10"/></Edges></Shape>
            <Frame Label="first"/>
            <Actions><Play/></Actions>
        </Flash>)");
        described.movie.FrameLabel = "pending";
        const uint16_t next_id = described.movie.NextCharacterId;
        const size_t objects = described.movie.ObjectList().size();
        const std::string before = described.Bytes();

        // The text adds glyphs to the font that is there already.
        const std::string failing = R"(<SWF XMin="0" YMin="0" XMax="400" YMax="400" FPS="30" Version="9"
                BgColor="#00FF00">
            <Shape IDStr="more" Depth="2" Color="#00FF00"><Edges><Rectangle Width="5" Height="5"/></Edges></Shape>
            <Text Dynamic="false" FontID="1" Depth="3"><Value>glyphs</Value></Text>
            <Actions><Stop/></Actions>
            <Frame Label="second" Repeat="4"/>
            <RemoveObject2 Depth="1"/>
            <Sound File=")" + second +
                                    R"(" AsBackground="true"/>
            <Sound IDStr="gone" AsBackground="true" File=")" +
                                    (folder / "missing.wav").string() + R"("/></SWF>)";
        EXPECT_THROW(described.Load(failing, read_header), Exception) << read_header;
        EXPECT_EQ(described.movie.NextCharacterId, next_id);
        EXPECT_EQ(described.movie.ObjectList().size(), objects);
        EXPECT_EQ(described.movie.FrameLabel, "pending");
        EXPECT_EQ(described.movie.Shapes().Count(), 1);
        EXPECT_TRUE(described.movie.NameList.empty());
        EXPECT_TRUE(described.Bytes() == before) << "read_header " << read_header;
    }
}

TEST(Description, MakesFontElementsOfOneFaceOneFont) {
    Described described(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="50">
        <Font IDStr="title" Name="DejaVu Sans" Size="20" Device="false"/>
        <Font IDStr="body" Name="DejaVu Sans" Size="10" Device="false"/>
        <Font IDStr="bold" Name="DejaVu Sans" Bold="true" Device="false"/>
        <Text XMax="100" YMax="20" FontIDStr="title" Depth="1"><Value>abc</Value></Text>
        <Text XMax="100" YMax="20" FontIDStr="body" Depth="2"><Value>xyz</Value></Text>
        <Text XMax="100" YMax="20" FontIDStr="bold" Depth="3"><Value>q</Value></Text>
    </Flash>)");
    const TFlashFontList& fonts = described.movie.Fonts();
    ASSERT_EQ(fonts.Count(), 2);
    for (const char16_t code : u"abcxyz") {
        if (code == 0) continue;
        ASSERT_NE(fonts.GetItem(0).FindChar(code), nullptr) << char(code);
        EXPECT_TRUE(fonts.GetItem(0).FindChar(code)->Used) << char(code);
    }
    EXPECT_EQ(fonts.GetItem(1).FindChar(u'a'), nullptr);
    // Each text keeps the height that its own font gives.
    const std::vector<TFlashText*> texts = described.Objects<TFlashText>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->Font(), &fonts.GetItem(0));
    EXPECT_EQ(texts[1]->Font(), &fonts.GetItem(0));
    EXPECT_EQ(texts[2]->Font(), &fonts.GetItem(1));
    EXPECT_EQ(texts[0]->GetTextHeight(), 20);
    EXPECT_EQ(texts[1]->GetTextHeight(), 10);
}

TEST(Description, GivesTheBackgroundSoundBackWhenALaterElementFails) {
    const TempFolder folder;
    const std::string first = folder.Write("first.wav", Wave(4000, 200)).string();
    const std::string second = folder.Write("second.wav", Wave(9000, 60)).string();
    Described described(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="50" FPS="10"><BackgroundSound File=")" + first +
                        R"("/><Frame Repeat="3"/></Flash>)");
    const std::string before = described.Bytes();
    EXPECT_THROW(described.Load(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="50"><BackgroundSound File=")" + second +
                                    R"("/><Frame/><Image File="nowhere.bmp"/></Flash>)",
                                false),
                 Exception);
    EXPECT_TRUE(described.Bytes() == before);
}

TEST(Description, AMetafileIsDrawnIntoItsRectangleAndPlacedAtItsDepth) {
    const TempFolder folder;
    TMetafileCanvas drawing({40, 20});
    drawing.Brush.Color = clBlue;
    drawing.Rectangle({0, 0, 40, 20});
    drawing.Finish().SaveToFile(folder / "drawing.emf");
    TFlashMovie movie(0, 0, 100, 50, 12, scPix);
    movie.XMLSettings.XMLFolder = folder.Root();
    movie.LoadFromXML(ParseXml(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="50"><Metafile File="drawing.emf" )"
                               R"(XMin="10" YMin="5" XMax="90" YMax="45" Depth="2"/><Frame/></Flash>)"),
                      true);
    TFlashPlaceObject* placed = nullptr;
    for (const auto& object : movie.ObjectList())
        if (auto* placement = dynamic_cast<TFlashPlaceObject*>(object.get()); placement && placement->GetDepth() == 2)
            placed = placement;
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(dynamic_cast<TFlashSprite*>(placed->Character()), nullptr);
    ASSERT_GE(movie.Shapes().Count(), 1u);
    const auto& fill = static_cast<const TSWFColorFill&>(*movie.Shapes().GetItem(0).FillStyles().at(0));
    EXPECT_EQ(fill.Color.GetRGBA(), ColorToSWFRGBA(clBlue, 255));
    EXPECT_EQ(movie.FrameCount, 1);
}

TEST(Description, RefusesWhatItCannotBuildByName) {
    const TempFolder folder;
    folder.Write("text.emf", "not a metafile");
    struct Case {
        std::string element;
        std::string message;
    };
    const Case cases[] = {
        {R"(<Metafile File="text.emf" XMin="0" YMin="0" XMax="10" YMax="10" Depth="1"/>)", "Metafile"},
        {R"(<Metafile File="nowhere.emf" XMin="0" YMin="0" XMax="10" YMax="10" Depth="1"/>)", "nowhere.emf"},
        {R"(<ExternalSWF File="other.swf" Type="movie"/>)", "Type"},
        {R"(<Image File="nowhere.bmp"/>)", "nowhere.bmp"},
    };
    for (const Case& c : cases) {
        TFlashMovie movie(0, 0, 1, 1, 12, scPix);
        movie.XMLSettings.XMLFolder = folder.Root();
        try {
            movie.LoadFromXML(
                ParseXml(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Frame/>)" + c.element + "</Flash>"), false);
            ADD_FAILURE() << c.element;
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(movie.FrameCount, 0) << c.element;
    }
}

TEST(Description, RefusesNumbersBeyondTheirFields) {
    const std::string box = R"(<Edges><Rectangle Width="10" Height="10"/></Edges>)";
    // Each would otherwise wrap round to another depth, id or style.
    const std::string cases[] = {
        R"(<Shape Depth="-1" Color="#FF0000">)" + box + "</Shape>",
        R"(<Shape Color="#FF0000"><Edges><MoveTo Fill0="65537" X="0" Y="0"/></Edges></Shape>)",
        R"(<Shape Color="#FF0000"><Edges><Star R1="4294967336" R2="20" Points="5"/></Edges></Shape>)",
        R"(<Shape Color="#FF0000"><LineStyle Width="70000" Color="#000000"/>)" + box + "</Shape>",
        R"(<Shape><LinearGradient><Stop Color="#00FF00" Ratio="300"/><Stop Color="#0000FF"/></LinearGradient>)" + box +
            "</Shape>",
        R"(<Sprite Depth="70000"><Frame/></Sprite>)",
        R"(<Sprite><Remove Depth="65536"/><Frame/></Sprite>)",
        R"(<Button Depth="65536"/>)",
        R"(<Button SndPress="70000"/>)",
        R"(<MorphShape Depth="-3"/>)",
        R"(<MorphShape><StartShape><Rectangle XMax="9" YMax="9"/></StartShape><EndShape><Rectangle XMax="9" YMax="9"/>)"
        R"(</EndShape><LinearGradient><StartShape><Stop Color="#00FF00" Ratio="300"/></StartShape><EndShape>)"
        R"(<Stop Color="#0000FF"/></EndShape></LinearGradient></MorphShape>)",
        R"(<Remove Depth="70000"/>)",
    };
    for (const std::string& element : cases) {
        TFlashMovie movie(0, 0, 1, 1, 12, scPix);
        EXPECT_THROW(
            movie.LoadFromXML(ParseXml(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1">)" + element + "<Frame/></Flash>"),
                              true),
            Exception)
            << element;
        EXPECT_TRUE(movie.ObjectList().empty()) << element;
    }
}

TEST(Description, RefusesMoreCharactersThanAMovieCanNumber) {
    const auto shapes = [](int count) {
        std::string xml = R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1">)";
        for (int i = 0; i < count; ++i) xml += "<Shape/>";
        return ParseXml(xml + "<Frame/></Flash>");
    };
    TFlashMovie full(0, 0, 1, 1, 12, scPix);
    full.LoadFromXML(shapes(UINT16_MAX), true);
    EXPECT_EQ(full.Shapes().GetItem(UINT16_MAX - 1).GetCharacterId(), UINT16_MAX);
    // One more would take id 0, and then the ids of shapes already there.
    TFlashMovie beyond(0, 0, 1, 1, 12, scPix);
    EXPECT_THROW(beyond.LoadFromXML(shapes(UINT16_MAX + 1), true), EInvalidOperation);
    EXPECT_EQ(beyond.Shapes().Count(), 0);
}

TEST(Description, KeepsTheIdsOfARenumberedExternalMovieApart) {
    const TempFolder folder;
    const std::string shape = R"(<Shape Color="#FF0000"><Edges><Rectangle Width="10" Height="10"/></Edges></Shape>)";
    Described three(R"(<Flash XMin="0" YMin="0" XMax="10" YMax="10">)" + shape + shape + shape + "<Frame/></Flash>");
    folder.Write("three.swf", three.Bytes());
    const auto describe = [&](std::string_view external) {
        return R"(<Flash XMin="0" YMin="0" XMax="10" YMax="10">)" + shape + std::string(external) + shape + shape +
               "<Frame/></Flash>";
    };
    Described moved("<Flash/>", false);
    moved.movie.XMLSettings.XMLFolder = folder.Root();
    moved.Load(describe(R"(<ExternalSWF File="three.swf" Type="RESOURCE" Start="20"/>)"));
    // The shapes after it would otherwise take 3 and 4 and then meet it at 20.
    ASSERT_EQ(moved.movie.Shapes().Count(), 3);
    EXPECT_EQ(moved.movie.Shapes().GetItem(1).GetCharacterId(), 24);
    EXPECT_EQ(moved.movie.Shapes().GetItem(2).GetCharacterId(), 25);

    // Ids that the movie gave before, or that run past the last.
    for (const std::string_view external : {R"(<ExternalSWF File="three.swf" Type="Sprite" Start="2"/>)",
                                            R"(<ExternalSWF File="three.swf" Type="ROOT" Start="1"/>)",
                                            R"(<ExternalSWF File="three.swf" Type="ROOT" Start="65534"/>)"}) {
        TFlashMovie movie(0, 0, 10, 10, 12, scPix);
        movie.XMLSettings.XMLFolder = folder.Root();
        EXPECT_THROW(movie.LoadFromXML(ParseXml(describe(external)), true), EInvalidOperation) << external;
        EXPECT_EQ(movie.NextCharacterId, 1) << external;
    }
    Described last("<Flash/>", false);
    last.movie.XMLSettings.XMLFolder = folder.Root();
    last.Load(R"(<Flash XMin="0" YMin="0" XMax="10" YMax="10"><ExternalSWF File="three.swf" Start="65533"/></Flash>)");
    EXPECT_EQ(last.movie.NextCharacterId, 0);
    EXPECT_THROW(last.movie.AddShape(), EInvalidOperation);
}

TEST(Description, WrapsAPlacedShapeWithClipEventsInASprite) {
    Described described(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="100" Version="6">
        <Shape IDStr="box" Color="#FF0000"><Edges><Rectangle Width="10" Height="10"/></Edges></Shape>
        <Place IDStr="box" Depth="4" Name="boxed"><Matrix X="5" Y="6"/>
            <EventActions><Actions Event="Load"><Play/></Actions></EventActions></Place>
        <Remove IDStr="box"/><Remove IDStr="nobody"/>
    </Flash>)");
    TFlashMovie& movie = described.movie;
    ASSERT_EQ(movie.Sprites().Count(), 1);
    TFlashSprite& sprite = movie.Sprites().GetItem(0);
    auto places = described.Objects<TFlashPlaceObject>();
    ASSERT_EQ(places.size(), 1u);
    TFlashPlaceObject& outer = *places[0];
    EXPECT_EQ(outer.Character(), &sprite);
    EXPECT_EQ(outer.GetDepth(), 4);
    EXPECT_EQ(outer.GetName(), "boxed");
    ASSERT_TRUE(outer.Tag().ClipActions);
    ASSERT_EQ(outer.Tag().ClipActions->Count(), 1);
    EXPECT_EQ(outer.Tag().ClipActions->GetRecord(0).Events, TClipEvents{ceLoad});
    EXPECT_EQ(outer.Tag().ClipActions->GetRecord(0).size(), 1u);
    EXPECT_FALSE(outer.Tag().Matrix);

    auto* inner = dynamic_cast<TFlashPlaceObject*>(sprite.ObjectList().at(0).get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetCharacterId(), movie.Shapes().GetItem(0).GetCharacterId());
    EXPECT_TRUE(inner->GetName().empty());
    EXPECT_FALSE(inner->Tag().ClipActions);
    EXPECT_EQ(inner->Tag().Matrix->GetRec().TranslateX, 100);
    // The name's entry holds the depth it was placed at; a name never given stands for depth 65535.
    const auto removals = described.Objects<TSWFRemoveObject2>();
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0]->Depth, 4);
    EXPECT_EQ(removals[1]->Depth, 65535);
    EXPECT_TRUE(movie.XMLSettings.ReadStage.Empty());

    // Child names are exact: events the placement would not read make no sprite.
    Described lower(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="100" Version="6">
        <Shape IDStr="box" Color="#FF0000"><Edges><Rectangle Width="10" Height="10"/></Edges></Shape>
        <Place IDStr="box" Depth="4"><eventactions><Actions Event="Load"><Play/></Actions></eventactions></Place>
    </Flash>)");
    EXPECT_EQ(lower.movie.Sprites().Count(), 0);
}

TEST(Description, ReadsAButtonsActionsIntoItsOwnKindOfList) {
    Described described(R"(<Flash XMin="0" YMin="0" XMax="100" YMax="100" Version="6">
        <Button Advance="false"><Actions><Play/><Stop/></Actions></Button>
        <Button Advance="false"><Actions CodeType="AS">play();</Actions></Button>
        <Button><Actions CodeType="AS">on (press) { play(); } on (release) { stop(); }</Actions></Button>
        <DefineButton2 ID="20"><EventActions CodeType="AS">on (rollOver) { play(); }</EventActions></DefineButton2>
        <DefineButton2 ID="21"><EventActions><Actions Event="Press"><Stop/></Actions></EventActions></DefineButton2>
    </Flash>)");
    TFlashMovie& movie = described.movie;
    ASSERT_EQ(movie.Buttons().Count(), 3);
    const auto& plain = static_cast<TSWFDefineButton&>(movie.Buttons().GetItem(0).GetButton());
    EXPECT_EQ(plain.Actions.size(), 2u);
    EXPECT_EQ(static_cast<TSWFDefineButton&>(movie.Buttons().GetItem(1).GetButton()).Actions.size(), 1u);
    const auto& advanced = static_cast<TSWFDefineButton2&>(movie.Buttons().GetItem(2).GetButton());
    EXPECT_EQ(advanced.CondActions.size(), 2u);
    const auto tags = described.Objects<TSWFDefineButton2>();
    ASSERT_EQ(tags.size(), 2u);
    ASSERT_EQ(tags[0]->CondActions.size(), 1u);
    EXPECT_EQ(tags[0]->CondActions[0].Conditions, FlagSet<TButtonCondition>{bcIdleToOverUp});
    ASSERT_EQ(tags[1]->CondActions.size(), 1u);
    EXPECT_EQ(tags[1]->CondActions[0].size(), 1u);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(movie.GetErrorStream().Data().data()),
                            movie.GetErrorStream().Data().size())
                    .empty());
}

TEST(Description, ReadsActionsInEachFormFromTheElementOrAFile) {
    const TempFolder folder;
    folder.Write("code.bin", std::string("\x07\x06", 2));
    folder.Write("actions.xml", "<Actions><Play/><Stop/><NextFrame/></Actions>");
    folder.Write("script.as", "play(); stop();");
    folder.Write("loop.as", "#include \"loop.as\"\nplay();");
    folder.Write("ping.as", "#include \"pong.as\"\nplay();");
    folder.Write("pong.as", "#include \"ping.as\"\nstop();");
    struct Case {
        std::string_view element;
        size_t actions;
    };
    const Case cases[] = {
        {R"(<DoAction><Play/></DoAction>)", 1},
        {R"(<DoAction FileType="XML" File="actions.xml"/>)", 3},
        {R"(<DoAction FileType="bytecode" File="code.bin"/>)", 1},
        {R"(<DoAction CodeType="AS" File="script.as"/>)", 2},
        {R"(<DoAction CodeType="AS">stop();</DoAction>)", 1},
        {R"(<DoAction FileType="cobol" File="script.as"/>)", 0},
        // Files that include themselves are a compile error, and the script stays empty.
        {R"(<DoAction CodeType="AS" File="loop.as"/>)", 0},
        {R"(<DoAction CodeType="AS" File="ping.as"/>)", 0},
        {R"(<DoInitAction ID="1" CodeType="AS">play();</DoInitAction>)", 1},
    };
    for (const Case& c : cases) {
        TFlashMovie movie(0, 0, 1, 1, 12, scPix);
        movie.XMLSettings.XMLFolder = folder.Root();
        ASSERT_TRUE(movie.LoadFromXML(ParseXml(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1" Version="6">)" +
                                               std::string(c.element) + "</Flash>"),
                                      true));
        ASSERT_EQ(movie.ObjectList().size(), 1u) << c.element;
        auto& tag = dynamic_cast<TSWFDoAction&>(*movie.ObjectList()[0]);
        EXPECT_EQ(tag.Actions().size(), c.actions) << c.element;
    }
    TFlashMovie movie(0, 0, 1, 1, 12, scPix);
    movie.XMLSettings.XMLFolder = folder.Root();
    movie.LoadFromXML(ParseXml(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1">
        <Actions FileType="bytecode" File="code.bin"/><Frame/></Flash>)"),
                      true);
    auto& script = dynamic_cast<TFlashActionScript&>(*movie.ObjectList().at(0));
    ASSERT_EQ(script.Actions().size(), 1u);
    EXPECT_EQ(dynamic_cast<TSWFActionByteCode&>(script.GetAction(0)).DataSize(), 2);
}

TEST(Description, RefusesByteCodeThatIsNoListOfActions) {
    const TempFolder folder;
    struct Case {
        std::string_view content;
        bool actions;
    };
    const Case cases[] = {
        {std::string_view("\x07\x06", 2), true},
        {std::string_view("\x07\x00", 2), true},
        // A push of one string, "a".
        {std::string_view("\x96\x03\x00\x00\x61\x00\x06", 7), true},
        {"", true},
        {"root:x:0:0:root:/root:/bin/bash\n", false},
        // A body that runs past the end, one shorter than its kind has, bytes after the End, an unknown code.
        {std::string_view("\x96\x10\x00\x00\x61", 5), false},
        {std::string_view("\x81\x01\x00\x05", 4), false},
        {std::string_view("\x07\x00\x07", 3), false},
        {std::string_view("\x07\x7F", 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
        folder.Write("code.bin", c.content);
        std::vector<std::string> warnings;
        ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
        // A tag's actions are skipped with a warning; a frame's end the load.
        TFlashMovie movie(0, 0, 1, 1, 12, scPix);
        movie.XMLSettings.XMLFolder = folder.Root();
        movie.LoadFromXML(
            ParseXml(
                R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><DoAction FileType="bytecode" File="code.bin"/></Flash>)"),
            true);
        EXPECT_EQ(movie.ObjectList().size(), c.actions ? 1u : 0u);
        EXPECT_EQ(warnings.size(), c.actions ? 0u : 1u);
        TFlashMovie frame(0, 0, 1, 1, 12, scPix);
        frame.XMLSettings.XMLFolder = folder.Root();
        const XmlNode description = ParseXml(
            R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Actions FileType="bytecode" File="code.bin"/></Flash>)");
        try {
            frame.LoadFromXML(description, true);
            EXPECT_TRUE(c.actions);
        } catch (const EInvalidOperation& error) {
            EXPECT_FALSE(c.actions);
            EXPECT_THAT(error.what(), testing::HasSubstr("code.bin\" is not a list of actions"));
        }
    }
}

TEST(Description, NamesEachFileFromOutsideItsFolderOnce) {
    const TempFolder folder;
    const Path own = folder / "movie";
    std::filesystem::create_directories(own / "pictures");
    std::filesystem::create_symlink("/etc/passwd", own / "pictures/link.jpg");
    const XmlNode description = ParseXml(R"(<Flash>
        <Image File="pictures/a.jpg" AlphaFile="pictures\..\..\alpha.bmp"/>
        <Sprite><Image File="/etc/passwd"/></Sprite>
        <Sound File="../movie/sound.wav"/><Video File="../elsewhere/clip.flv"/>
        <DoAction FileType="bytecode" File="/etc/passwd"/><Shape File="pictures/link.jpg"/>
        <Text Text="File"/><Metafile File=""/></Flash>)");
    EXPECT_THAT(FilesOutsideFolder(description, own),
                testing::ElementsAre(std::filesystem::canonical(folder.Root()) / "alpha.bmp", "/etc/passwd",
                                     std::filesystem::canonical(folder.Root()) / "elsewhere/clip.flv"));
}

/// A temporary that a killed writer left, or one that a live writer holds while it lives.
class Temporary {
public:
    Temporary(const TempFolder& folder, std::string_view name, bool live)
        : path_(folder.Write(Path(name), "half a file")) {
        if (!live) return;
        handle_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(handle_, LOCK_EX);
    }
    ~Temporary() {
        if (handle_ >= 0) ::close(handle_);
    }
    bool Exists() const { return std::filesystem::exists(path_); }

private:
    Path path_;
    int handle_ = -1;
};

TEST(Description, ToolWritesNoMovieForAScriptThatFailsAndClearsWhatAKilledRunLeft) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    struct Case {
        std::string_view body;
        int status;
        bool written;
    };
    const Case cases[] = {
        {R"(<Actions CodeType="AS">trace(</Actions><Frame/>)", 1, false},
        {R"(<DoAction CodeType="AS">stop();</DoAction><DoAction CodeType="AS">}</DoAction><Frame/>)", 1, false},
        // An element skipped with a warning leaves the rest of the movie.
        {R"(<RemoveObject2 Depth="deep"/><Frame/>)", 1, true},
        {R"(<Actions CodeType="AS">stop();</Actions><Frame/>)", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Temporary stale(folder, ".reelpost-0badcafe.tmp", false), live(folder, ".reelpost-0000beef.tmp", true);
        folder.Write("out.swf", "the earlier movie");
        const Path description = folder.Write(
            "movie.xml", R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9">)" + std::string(c.body) + "</Flash>");
        const test::CommandResult result =
            test::RunCommand({tool, description.string(), (folder / "out.swf").string()});
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(folder.Read("out.swf").substr(0, 3), c.written ? "FWS" : "the");
        EXPECT_FALSE(stale.Exists());
        EXPECT_TRUE(live.Exists());
    }
}

TEST(Description, ToolWarnsOfFilesFromOutsideButBuilds) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    folder.Write("shared/actions.xml", "<Actions><Stop/></Actions>");
    const Path description = folder.Write("movie/movie.xml", R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9">
        <Actions FileType="XML" File="../shared/actions.xml"/><Frame/></Flash>)");
    const test::CommandResult result = test::RunCommand({tool, description.string(), (folder / "out.swf").string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "movie-build: warning: \"" +
                                 (std::filesystem::canonical(folder.Root()) / "shared/actions.xml").string() +
                                 "\" lies outside the description's folder\n");
}

TEST(Description, ToolRefusesBadDescriptionsByName) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    struct Case {
        std::string_view xml;
        std::string_view message;
    };
    const Case cases[] = {
        {"<Movie/>", "has no \"Flash\" or \"SWF\" element"},
        {"<Flash", "movie-build: "},
        // Columns count characters, and "é" takes two bytes.
        {"<Flash>\n  <\xC3\xA9t\xC3\xA9></Frame>\n</Flash>", "mismatch at line 2, column 10 (offset 19)"},
        {R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9"><Sound File="nowhere.wav"/></Flash>)", "nowhere.wav"},
        {R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9"><RemoveObject2/><Frame/></Flash>)", "Error reading node: 0"},
        {R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9"><Actions CodeType="AS">trace(</Actions></Flash>)",
         "movie-build: "},
    };
    for (const Case& c : cases) {
        const Path description = folder.Write("movie.xml", c.xml);
        const test::CommandResult result =
            test::RunCommand({tool, description.string(), (folder / "out.swf").string()});
        EXPECT_EQ(result.status, 1) << c.xml;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    }
}

TEST(Description, ToolSaysInWordsWhyItCannotFindAFolder) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    std::filesystem::create_directory(folder / "gone");
    const test::CommandResult gone =
        test::RunCommand({"sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" movie.xml out.swf", "sh",
                          (folder / "gone").string(), tool});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.errors,
              "movie-build: Cannot tell where \"movie.xml\" is: the current folder cannot be found. No such file or "
              "directory\n");
    const std::string long_name(300, 'x');
    const test::CommandResult too_long = test::RunCommand(
        {tool, "--classpath", long_name, (folder / "movie.xml").string(), (folder / "out.swf").string()});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_EQ(too_long.errors,
              "movie-build: The class path \"" + long_name + "\" is not a folder. File name too long\n");
}

TEST(Description, ToolCompressesMoviesOfVersion6AndLater) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    struct Case {
        std::string_view header;
        std::string_view written;
    };
    // An earlier movie keeps its version, which its scripts run by, and is written plain.
    const Case cases[] = {
        {"", "FWS\x05"},
        {R"(Version="5" Compressed="true")", "FWS\x05"},
        {R"(Version="6")", "CWS\x06"},
        {R"(Version="8")", "CWS\x08"},
        {R"(Version="8" Compressed="false")", "FWS\x08"},
    };
    for (const Case& c : cases) {
        folder.Write("movie.xml",
                     R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9" )" + std::string(c.header) + "><Frame/></Flash>");
        EXPECT_EQ(test::RunCommand({tool, (folder / "movie.xml").string(), (folder / "out.swf").string()}).status, 0);
        EXPECT_EQ(folder.Read("out.swf").substr(0, 4), c.written) << c.header;
    }
    // A movie whose objects need a later version is raised to it, and then compressed.
    TFlashMovie movie(0, 0, 9, 9, 12, scPix);
    movie.SetCompressed(true);
    TMemoryStream plain;
    movie.MakeStream();
    movie.SaveToStream(plain);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.Data().data()), 4), std::string("FWS\x05"));
    movie.SetVersion(9);
    TMemoryStream compressed;
    movie.SaveToStream(compressed);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(compressed.Data().data()), 4), std::string("CWS\x09"));
}

TEST(Description, ToolFailsOnlyForWhatItLeavesOut) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    struct Case {
        std::string_view body;
        std::string_view warning;
        int status;
    };
    const Case cases[] = {
        // A private character that no installed face draws.
        {R"(<Text XMin="0" YMin="0" Dynamic="false" Depth="1"><Font Name="DejaVu Sans" Device="false"/>)"
         "<Value>a\xEE\x80\x80</Value></Text><Frame/>",
         "has no glyphs for", 0},
        {R"(<Shape Depth="1"><Edges><Star X="5" Y="5" R1="4" R2="2" Points="2000000000"/></Edges></Shape><Frame/>)",
         "2000000000", 0},
        {R"(<RemoveObject2 Depth="deep"/><Frame/>)", "Error reading node: 0", 1},
    };
    for (const Case& c : cases) {
        folder.Write("movie.xml", R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9">)" + std::string(c.body) + "</Flash>");
        const test::CommandResult result =
            test::RunCommand({tool, (folder / "movie.xml").string(), (folder / "out.swf").string()});
        EXPECT_EQ(result.status, c.status) << c.body << "\n" << result.errors;
        EXPECT_THAT(result.errors, testing::HasSubstr(c.warning)) << c.body;
        EXPECT_THAT(result.errors, testing::StartsWith("movie-build: warning: ")) << c.body;
        EXPECT_EQ(folder.Read("out.swf").substr(1, 2), "WS") << c.body;
    }
}

TEST(Description, MetafileToolNamesNoCharacterThatItDraws) {
    const TempFolder folder;
    TMetafileCanvas drawing({200, 60});
    drawing.Font.Name = u"DejaVu Sans";
    drawing.Font.Height = -40;
    // Characters that the Western code page holds above 127, and one that no face draws.
    drawing.TextOut(10, 10, u"\u20AC\u201A\u0192");
    drawing.Finish().SaveToFile(folder / "drawn.emf");
    const std::string tool = (test::BuildFolder() / "tools/metafile-convert").string();
    const test::CommandResult drawn =
        test::RunCommand({tool, (folder / "drawn.emf").string(), (folder / "drawn.swf").string()});
    EXPECT_EQ(drawn.status, 0);
    EXPECT_THAT(drawn.errors, testing::Not(testing::HasSubstr("warning"))) << drawn.errors;

    TMetafileCanvas lacking({200, 60});
    lacking.Font.Name = u"DejaVu Sans";
    lacking.TextOut(10, 10, u"a\uE000");
    lacking.Finish().SaveToFile(folder / "lacking.emf");
    const test::CommandResult warned =
        test::RunCommand({tool, (folder / "lacking.emf").string(), (folder / "lacking.swf").string()});
    EXPECT_EQ(warned.status, 0);
    EXPECT_THAT(warned.errors, testing::HasSubstr("metafile-convert: warning: The font \"DejaVu Sans\" has no glyphs "
                                                  "for \"\uE000\" (U+E000)"));
}

TEST(Description, ToolLetsScriptsFindClassesBesideTheDescriptionAndOnItsClassPath) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    // A class for each kind of script that a description holds, each tracing its own line when it is made.
    const auto class_file = [&](const std::string& path, const std::string& name) {
        const std::string short_name = name.substr(name.rfind('.') + 1);
        folder.Write(path, "class " + name + " { function " + short_name + "() { trace(\"made " + name + "\"); } }");
    };
    class_file("movie/app/Counter.as", "app.Counter");
    class_file("movie/app/Pressed.as", "app.Pressed");
    class_file("movie/Tally.as", "Tally");
    class_file("movie/Clip.as", "Clip");
    class_file("shared/lib/Shared.as", "lib.Shared");
    folder.Write("movie/main.as", "import app.Counter;\nvar c = new Counter();\n");
    folder.Write("movie/include.as", "var t = new Tally();\n");
    folder.Write("movie/movie.xml", R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9" Version="8">
        <Actions FileType="AS" File="main.as"/>
        <Sprite IDStr="s"><Actions CodeType="AS">import lib.Shared; var s = new Shared();</Actions><Frame/></Sprite>
        <DoInitAction ID="1" CodeType="AS">#include "include.as"</DoInitAction>
        <Button IDStr="b" Depth="2"><ButtonRecord IDStr="s" Depth="1" State="Up, HitTest"/>
          <Actions CodeType="AS">on (press) { var p = new app.Pressed(); }</Actions></Button>
        <Place IDStr="s" Depth="1"><EventActions CodeType="AS">onClipEvent (load) { var k = new Clip(); }</EventActions></Place>
        <Frame/></Flash>)");
    const auto build = [&](std::vector<std::string> options) {
        std::vector<std::string> command{tool};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back((folder / "movie/movie.xml").string());
        command.push_back((folder / "out.swf").string());
        return test::RunCommand(command);
    };
    const test::CommandResult without = build({});
    EXPECT_EQ(without.status, 1);
    EXPECT_THAT(without.errors, testing::HasSubstr("lib.Shared"));
    const test::CommandResult with = build({"--classpath", (folder / "shared").string()});
    ASSERT_EQ(with.status, 0) << with.errors;
    // Each class becomes a sprite of its own, whose init actions define it.
    const std::string xml = test::OutputOf(
        {(test::BuildFolder() / "tools/swf-copy").string(), "--to-xml", (folder / "out.swf").string(), "/dev/stdout"});
    for (const char* name : {"app.Counter", "app.Pressed", "Tally", "Clip", "lib.Shared"})
        EXPECT_THAT(xml, testing::HasSubstr(std::string("made ") + name)) << name;
    EXPECT_EQ(build({"--classpath", (folder / "nowhere").string()}).status, 1);
}

TEST(Description, ToolNamesTheFileAndTheLineOfAScriptError) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    folder.Write("app/K.as", "class app.K {\n  function K() {\n    var x = ;\n  }\n}\n");
    folder.Write("main.as", "trace(1);\nvar k = new app.K();\n");
    folder.Write("bad.as", "trace(1);\nx = = 2;\n");
    const std::string xml = (folder / "movie.xml").string();
    const std::string head = R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9" Version="8">)";
    struct Case {
        std::string body, message;
    };
    // The places are the description's own lines, and on a script's first line its columns.
    const Case cases[] = {
        {"\n<Actions CodeType=\"AS\">\ntrace(1);\nvar y = ;\n</Actions><Frame/>",
         xml + ":4: Parse Error in line: 4 pos: 9 (found ';')"},
        {"<Frame/>\n  <Actions\n CodeType='AS'><![CDATA[x = 1; y = ;]]></Actions><Frame/>",
         xml + ":3: Parse Error in line: 3 pos: 36 (found ';')"},
        {"\n\n<Button IDStr='b' Depth='1'><Actions CodeType='AS'>on (bogus) { x = 1; }</Actions></Button><Frame/>",
         xml + ":3: Unknown button event: bogus in line 3"},
        {"<Actions FileType='AS' File='bad.as'/><Frame/>",
         (folder / "bad.as").string() + ":2: Parse Error in line: 2 pos: 5 (found '=')"},
        {"<Actions FileType='AS' File='main.as'/><Frame/>",
         (folder / "app/K.as").string() + ":3: Parse Error in line: 3 pos: 13 (found ';')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        folder.Write("movie.xml", head + c.body + "</Flash>");
        const test::CommandResult result = test::RunCommand({tool, xml, (folder / "out.swf").string()});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "movie-build: " + c.message + "\n\n");
    }
}

TEST(Description, ToolCountsAScriptsLinesWhereItsTextIsMadeOfPieces) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    const std::string xml = (folder / "movie.xml").string();
    const std::string head = R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9" Version="8">)";
    struct Case {
        std::string body;
        int line, pos;
    };
    // Each error stands in the description at the line and column given, as an editor counts them.
    const Case cases[] = {
        // References to line ends, which the description's lines do not hold.
        {"\n<Actions CodeType='AS'>a = 1;&#10;b = 2;&#xA;x = = 1;</Actions>", 2, 50},
        {"\n<Actions CodeType='AS'>a = 1;&#13;b = 2;&#13;&#10;\n x = = 1;</Actions>", 3, 6},
        // White space and text between sections, which the sections' own lines do not count.
        {"\n<Actions CodeType='AS'><![CDATA[a = 1;]]>\n\n<![CDATA[x = = 1;]]></Actions>", 4, 14},
        {"\n<Actions CodeType='AS'><![CDATA[a = 1;]]>&#13;&#10;<![CDATA[b = 2;\n]]>x = = 1;</Actions>", 3, 8},
        // Comments and processing instructions, which are no text.
        {"\n<Actions CodeType='AS'>a = 1;<!--\n\n-->x = = 1;</Actions>", 4, 8},
        {"\n<Actions CodeType='AS'>a = 1;<?note \n\n?>\nx = = 1;</Actions>", 5, 5},
        // Every line end an editor knows.
        {"\r\n<Actions CodeType='AS'>a = 1;\r\n\r\nx = = 1;</Actions>", 4, 5},
        {"\r<Actions CodeType='AS'>a = 1;\r\rx = = 1;</Actions>", 4, 5},
        // A button's handlers and a sprite's frames are found the same way.
        {"\n<Button IDStr='b' Depth='1'><Actions CodeType='AS'><![CDATA[on (press) {]]>\n<![CDATA[ x = = 1; }]]>"
         "</Actions></Button>",
         3, 15},
        {"<Sprite IDStr='s'><Actions CodeType='AS'>a = 1;&#xD;b = 2;&#10;\n\n x = = 1;</Actions><Frame/></Sprite>", 3,
         6},
        // Columns count characters: a reference takes more of its line than the one it stands for, and a character
        // of more bytes than one is one.
        {"\n<Actions CodeType='AS'>a = 1 &lt; 2; x = = 1;</Actions>", 2, 42},
        {"\n<Actions CodeType='AS'>s = \"\u00E9\u20AC\U0001F600\"; x = = 1;</Actions>", 2, 39},
        {"\n<Actions CodeType='AS'>s = '&#233;&#x1F600;';&#9;x = = 1;</Actions>", 2, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        folder.Write("movie.xml", head + c.body + "<Frame/></Flash>");
        const test::CommandResult result = test::RunCommand({tool, xml, (folder / "out.swf").string()});
        EXPECT_EQ(result.status, 1);
        const std::string line = std::to_string(c.line);
        EXPECT_EQ(result.errors, "movie-build: " + xml + ":" + line + ": Parse Error in line: " + line +
                                     " pos: " + std::to_string(c.pos) + " (found '=')\n\n");
    }
    // A description in UTF-16 is counted in its characters, as in UTF-8.
    const std::u16string wide = u"\uFEFF" + ToUtf16(head) +
                                u"\r\n<Actions CodeType='AS'>\r\ns = '\u00E9\U0001F600';"
                                u"\tx = = 1;</Actions><Frame/></Flash>";
    folder.Write("movie.xml", std::string(reinterpret_cast<const char*>(wide.data()), 2 * wide.size()));
    EXPECT_EQ(test::RunCommand({tool, xml, (folder / "out.swf").string()}).errors,
              "movie-build: " + xml + ":3: Parse Error in line: 3 pos: 15 (found '=')\n\n");
    // White space between two sections parts the words that they hold.
    folder.Write("movie.xml", head +
                                  "<Actions CodeType='AS'><![CDATA[x = a instanceof]]>\n<![CDATA[Object;]]></Actions>"
                                  "<Frame/></Flash>");
    const test::CommandResult spaced = test::RunCommand({tool, xml, (folder / "out.swf").string()});
    EXPECT_EQ(spaced.status, 0) << spaced.errors;
}

TEST(Description, ToolKnowsAsTypesTheClassesThatAnyScriptOfTheMovieDefines) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    const std::string xml = (folder / "movie.xml").string();
    folder.Write("app/U.as", "class app.U {\n  var later:Later;\n}\n");
    const std::string head = R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9" Version="8">)";
    const std::string later = "<Frame/><Actions CodeType='AS'>class Later { var v; }</Actions><Frame/>";
    const auto build = [&](const std::string& body) {
        folder.Write("movie.xml", head + body + "</Flash>");
        return test::RunCommand({tool, xml, (folder / "out.swf").string()});
    };
    // A frame, a sprite, a button and a class of the class path name a class that a later frame defines.
    const std::string users[] = {
        "<Actions CodeType='AS'>var k:Later = new Later();</Actions>",
        "<Sprite IDStr='s'><Actions CodeType='AS'>function f(a:Later):Later { return a; }</Actions><Frame/>"
        "</Sprite>",
        "<Button IDStr='b' Depth='1'><Actions CodeType='AS'>on (press) { var k:Later; }</Actions></Button>",
        "<Actions CodeType='AS'>var u = new app.U();</Actions>",
    };
    for (const std::string& user : users) {
        const test::CommandResult result = build(user + later);
        EXPECT_EQ(result.status, 0) << user << result.errors;
    }
    // A type that no script defines is refused where it is named, and so is one of a script that did not compile.
    const std::pair<std::string, std::string> refused[] = {
        {"<Actions CodeType='AS'>var k:Later;\nvar n:Nope;</Actions>" + later, xml + ":2: Class Nope not found.\n"},
        {"<Actions CodeType='AS'>\nvar k:Later;</Actions><Frame/><Actions CodeType='AS'>class Later { var v; }\n"
         "x = = 1;</Actions><Frame/>",
         xml + ":3: Parse Error in line: 3 pos: 5 (found '=')\n" + xml + ":2: Class Later not found.\n"},
    };
    for (const auto& [body, message] : refused) {
        const test::CommandResult result = build(body);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "movie-build: " + message + "\n") << body;
    }
}

TEST(Description, ToolReadsTheMoviesThatTheProjectWritesInXmlWithoutAWarning) {
    const TempFolder folder;
    const std::string build = (test::BuildFolder() / "tools/movie-build").string();
    const std::string copy = (test::BuildFolder() / "tools/swf-copy").string();
    // Glyphs, a font's information of the kind that is always wide, and a header that states its frames.
    folder.Write("movie.xml", R"(<Flash XMin="0" YMin="0" XMax="90" YMax="90" Version="8">
        <Text Dynamic="false" XMin="0" YMin="0" Depth="1"><Font Name="DejaVu Sans" Device="false"/>
          <Value>ab</Value></Text>
        <DefineFontInfo2 ID="9" Name="A" SmallText="false" ShiftJIS="false" ANSI="false" Italic="false"
          Bold="false" WideCodes="true" LanguageCode="1"><Glyph Num="0" Code="97"/></DefineFontInfo2>
        <Frame Repeat="2"/></Flash>)");
    const auto run = [](std::vector<std::string> command) {
        const test::CommandResult result = test::RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
    };
    run({build, (folder / "movie.xml").string(), (folder / "movie.swf").string()});
    run({copy, "--to-xml", (folder / "movie.swf").string(), (folder / "copy.xml").string()});
    run({build, (folder / "copy.xml").string(), (folder / "again.swf").string()});
}

TEST(Description, ToolSaysWhereADescriptionOrAFileThatItNamesIsMalformed) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    const Path actions = folder.Write("actions.xml", "<Actions>\n  <Stop/>\n");
    const Path description = folder / "movie.xml";
    struct Case {
        std::string xml;
        std::string message;
    };
    const Case cases[] = {
        {"<Flash XMin='0' XMax='9'\n XMax='9'/>", "repeated attribute XMax at line 2, column 2 (offset 26)"},
        {"<Flash>\n <Frame Label='&'/></Flash>", "\"&\" does not begin a reference at line 2, column 16 (offset 23)"},
        {"<Flash/>\n<Flash/>", "there must be exactly one root element at line 2, column 1 (offset 9)"},
        {"<Flash>\n<Frame/>\n",
         "the document ends before the element \"Flash\" is closed at line 3, column 1 (offset 17)"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'>\n<Frame/>\n  <Frame Repeat='x'/></Flash>",
         "'x' is not a valid value for attribute \"Repeat\" of element \"Frame\" at line 3, column 3"},
        {R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9"><Actions FileType="XML" File="actions.xml"/></Flash>)",
         "Cannot read file \"" + actions.string() +
             "\". The XML is not well-formed: the document ends before the element \"Actions\" is closed at line 3, "
             "column 1 (offset 20)"},
        // A value that does not do is named by its element, its attribute or text, and its place.
        {"<Flash XMin='0' YMin='0' YMax='9'/>", "Element \"Flash\" at line 1, column 1 needs an attribute \"XMax\""},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'\n BgColor='#GG0000'/>",
         "'#GG0000' is not a valid value for attribute \"BgColor\" of element \"Flash\" at line 1, column 1"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'>\n<Shape IDStr='a'><Edges/></Shape>\n <Place IDStr='a' "
         "Depth='70000'/></Flash>",
         "'70000' is not a valid value for attribute \"Depth\" of element \"Place\" at line 3, column 2"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'>\n<Shape IDStr='a'><Edges/></Shape>\n <Place IDStr='a' "
         "Depth='1' Ratio='65536'/></Flash>",
         "'65536' is not a valid value for attribute \"Ratio\" of element \"Place\" at line 3, column 2"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'>\n<DoAction><Push>\n <Variable Type='int'>abc</Variable>"
         "</Push></DoAction></Flash>",
         "'abc' is not a valid value for the text of element \"Variable\" at line 3, column 2"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'>\n<DoAction><Push><Variable Type='bool'>maybe</Variable>"
         "</Push></DoAction></Flash>",
         "'maybe' is not a valid value for the text of element \"Variable\" at line 2, column 17"},
        // The frame that no longer fits is the one named.
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><Frame Repeat='65535'/>\n <Frame/></Flash>",
         "The frame element at line 2, column 2 asks for 1 frames after 65535, but a timeline holds at most 65535"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><Sprite><Frame Repeat='65535'/>\n <Frame/></Sprite></Flash>",
         "The frame element at line 2, column 2 asks for 1 frames after 65535, but a timeline holds at most 65535"},
        // Every element that names a file says a missing file the same way.
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><Sound File='" + (folder / "gone").string() + "'/></Flash>",
         "Cannot open file \"" + (folder / "gone").string() + "\". No such file or directory"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><Sound File='" + folder.Root().string() + "'/></Flash>",
         "Cannot open file \"" + folder.Root().string() + "\". Is a directory"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><Sound File='/dev/zero'/></Flash>",
         "Cannot open file \"/dev/zero\". It is not a regular file."},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><Image File='gone.xyz'/></Flash>",
         "Cannot open file \"gone.xyz\". No such file or directory"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><DoAction File='gone.as'/></Flash>",
         "Cannot open file \"" + (folder / "gone.as").string() + "\". No such file or directory"},
        // So does a tag that takes its bytes from a file.
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><DefineBinaryData ID='1' File='" + folder.Root().string() +
             "'/></Flash>",
         "Cannot open file \"" + folder.Root().string() + "\". Is a directory"},
        {"<Flash XMin='0' YMin='0' XMax='9' YMax='9'><DefineBitsJPEG2 ID='1' File='/dev/zero'/></Flash>",
         "Cannot open file \"/dev/zero\". It is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        folder.Write("movie.xml", c.xml);
        const test::CommandResult result =
            test::RunCommand({tool, description.string(), (folder / "out.swf").string()});
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.errors, testing::HasSubstr(c.message));
    }
}

TEST(Description, ToolMakesImagesOfThePicturesThatTheImageLibraryReads) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    // Colours in every channel, alpha from opaque through half to none, and a transparent corner.
    const std::vector<std::string> picture{"-size",
                                           "11x6",
                                           "gradient:#ff2000-#1040ff",
                                           "(",
                                           "-size",
                                           "11x6",
                                           "gradient:white-#00000000",
                                           "-rotate",
                                           "90",
                                           "-resize",
                                           "11x6!",
                                           ")",
                                           "-compose",
                                           "CopyOpacity",
                                           "-composite",
                                           "-fill",
                                           "none",
                                           "-draw",
                                           "color 0,0 point"};
    struct Case {
        std::string_view coder, name;
        /// Samples of 16 bits come down to 8 by a rounding of their own.
        int tolerance = 0;
    };
    const Case cases[] = {{"png32", "picture.png"}, {"png64", "picture.png", 1}, {"png24", "picture.png"},
                          {"gif", "picture.gif"},   {"tiff", "picture.tif", 1},  {"pgm", "picture.pgm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coder);
        const Path file = folder / c.name;
        std::vector<std::string> make{"convert"};
        make.insert(make.end(), picture.begin(), picture.end());
        make.push_back(std::string(c.coder) + ":" + file.string());
        test::OutputOf(make);
        const Path description =
            folder.Write("movie.xml", R"(<Flash XMin="0" YMin="0" XMax="11" YMax="6"><Image ID="1" File=")" +
                                          std::string(c.name) + R"("/></Flash>)");
        const test::CommandResult built = test::RunCommand({tool, description.string(), (folder / "out.swf").string()});
        ASSERT_EQ(built.status, 0) << built.errors;
        const std::string ours = test::OutputOf(
            {"python3", (test::SourceFolder() / "tests/movie/swf_bitmap.py").string(), (folder / "out.swf").string()});
        const std::string theirs = test::OutputOf({"convert", file.string(), "-depth", "8", "rgba:-"});
        ASSERT_EQ(ours.size(), theirs.size());
        int differences = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            // A pixel that shows nothing has no colour to compare.
            const bool hidden = i % 4 != 3 && theirs[i - i % 4 + 3] == 0;
            if (!hidden && std::abs(uint8_t(ours[i]) - uint8_t(theirs[i])) > c.tolerance) ++differences;
        }
        EXPECT_EQ(differences, 0);
    }
    folder.Write("junk.png", "not a picture");
    const Path description = folder.Write(
        "movie.xml", R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Image ID="1" File="junk.png"/></Flash>)");
    const test::CommandResult refused = test::RunCommand({tool, description.string(), (folder / "out.swf").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.errors, testing::HasSubstr("junk.png"));
}

/// A port on this machine that notes whether anything connects to it while it lives.
class WatchedPort {
public:
    WatchedPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no port to watch");
        port_ = ntohs(address.sin_port);
        // Whoever connects is let go at once, so that nothing waits for an answer.
        watcher_ = std::thread([this] {
            pollfd waiting{.fd = socket_, .events = POLLIN, .revents = 0};
            while (!done_) {
                if (::poll(&waiting, 1, 20) != 1) continue;
                ::close(::accept(socket_, nullptr, nullptr));
                connected_ = true;
            }
        });
    }
    ~WatchedPort() {
        done_ = true;
        watcher_.join();
        ::close(socket_);
    }
    int Port() const { return port_; }
    bool Connected() const { return connected_; }

private:
    int socket_;
    int port_ = 0;
    std::atomic<bool> done_ = false, connected_ = false;
    std::thread watcher_;
};

TEST(Description, ToolTakesPicturesFromFilesOnly) {
    const TempFolder folder;
    const WatchedPort port;
    const std::string address = "http://127.0.0.1:" + std::to_string(port.Port()) + "/picture.png";
    const Path description = folder.Write(
        "movie.xml", R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Image ID="1" File=")" + address + R"("/></Flash>)");
    const test::CommandResult result = test::RunCommand(
        {(test::BuildFolder() / "tools/movie-build").string(), description.string(), (folder / "out.swf").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.errors, testing::HasSubstr("Cannot open file \"" + address + "\""));
    EXPECT_FALSE(port.Connected());
}

TEST(Description, NamesItsElementsInAnyCase) {
    EXPECT_EQ(FlashElementIndex("frame"), feFrame);
    EXPECT_EQ(FlashElementIndex("EXTERNALSWF"), feExternalSWF);
    EXPECT_EQ(FlashElementIndex("InitActions"), feInitActions);
    EXPECT_EQ(FlashElementIndex("DoAction"), feNone);
    EXPECT_EQ(FlashElementIndex(""), feNone);
}

}  // namespace
}  // namespace reelpost::movie

namespace reelpost::movie {
namespace {

/// Little-endian fields, for headers written by hand.
std::string Fields(std::initializer_list<std::pair<uint32_t, int>> fields) {
    std::string out;
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i) & 0xFF);
    return out;
}

std::string BigEndian(uint32_t value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

/// A whole grey PNG of 20,000 x 20,000 black pixels, which packs into some four hundred kilobytes.
std::string HugePng() {
    const auto chunk = [](const std::string& kind, const std::string& data) {
        const std::string typed = kind + data;
        return BigEndian(uint32_t(data.size())) + typed +
               BigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    };
    TMemoryStream packed;
    {
        DeflateStream deflater(packed);
        const Bytes row(1 + 20000, 0);
        for (int y = 0; y < 20000; ++y) deflater.WriteBytes(row);
        deflater.Finish();
    }
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", BigEndian(20000) + BigEndian(20000) + std::string("\x08\0\0\0\0", 5)) +
           chunk("IDAT", std::string(AsText(packed.Data()))) + chunk("IEND", "");
}

// A picture is judged by the size its header states before it is decoded: decoding a picture of 20,000 x 20,000
// pixels takes more than a gigabyte.
TEST(MovieBuild, RefusesAPictureTooLargeBeforeItIsDecoded) {
    const TempFolder folder;
    const std::string tool = (test::BuildFolder() / "tools/movie-build").string();
    struct Case {
        const char* name;
        std::string bytes;
        const char* attribute = "File";
    };
    const Case cases[] = {
        {"huge.png", HugePng()},
        {"huge.gif", "GIF89a" + Fields({{20000, 2}, {20000, 2}, {0, 1}, {0, 1}, {0, 1}}) + "," +
                         Fields({{0, 2}, {0, 2}, {20000, 2}, {20000, 2}, {0, 1}}) + "\2\2\x4C\x01" + std::string(1, 0) +
                         ";"},
        {"huge.tif", "II*" + Fields({{0, 1}, {8, 4}, {9, 2},     {256, 2}, {4, 2}, {1, 4}, {20000, 4},     {257, 2},
                                     {4, 2}, {1, 4}, {20000, 4}, {258, 2}, {3, 2}, {1, 4}, {8, 4},         {259, 2},
                                     {3, 2}, {1, 4}, {1, 4},     {262, 2}, {3, 2}, {1, 4}, {1, 4},         {273, 2},
                                     {4, 2}, {1, 4}, {200, 4},   {277, 2}, {3, 2}, {1, 4}, {1, 4},         {278, 2},
                                     {4, 2}, {1, 4}, {20000, 4}, {279, 2}, {4, 2}, {1, 4}, {400000000, 4}, {0, 4}}) +
                         std::string(100, 0)},
        {"huge.pcx", Fields({{10, 1}, {5, 1}, {1, 1}, {8, 1}, {0, 2}, {0, 2}, {19999, 2}, {19999, 2}}) +
                         std::string(53, 0) + Fields({{3, 1}, {20000, 2}, {1, 2}}) + std::string(58 + 100, 0)},
        {"huge.tga",
         Fields({{0, 1}, {0, 1}, {2, 1}, {0, 4}, {0, 1}, {0, 2}, {0, 2}, {20000, 2}, {20000, 2}, {24, 1}, {0, 1}}) +
             std::string(100, 0)},
        {"huge.bmp", "BM" + Fields({{0, 4}, {0, 4}, {54, 4}, {40, 4}, {20000, 4}, {20000, 4}, {1, 2}, {24, 2}}) +
                         std::string(24 + 100, 0)},
        // A progressive picture is made baseline, which decodes it.
        {"huge.jpg", "\xFF\xD8\xFF\xC2" + std::string("\0\x11\x08", 3) + BigEndian(20000 << 16 | 20000) +
                         std::string("\3\1\x11\0\2\x11\0\3\x11\0", 10) +
                         std::string("\xFF\xDA\0\x0C\3\1\0\2\x11\3\x11\0\0\0\xFF\xD9", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        const Path description = folder.Write(
            "movie.xml", std::string(R"(<Flash XMin="0" YMin="0" XMax="1" YMax="1"><Image ID="1" File=")") + c.name +
                             R"("/></Flash>)");
        const test::CommandResult built =
            test::RunCommand({"/usr/bin/time", "-f", "%M", tool, description.string(), (folder / "out.swf").string()});
        EXPECT_EQ(built.status, 1);
        // A bitmap file is found short of its pixels before they are read.
        EXPECT_THAT(built.errors, testing::AnyOf(testing::HasSubstr("too large"), testing::HasSubstr("far shorter")))
            << built.errors;
        const size_t last = built.errors.rfind('\n', built.errors.size() - 2);
        const long peak_kb = std::stol(built.errors.substr(last == std::string::npos ? 0 : last + 1));
        EXPECT_LT(peak_kb, test::kSanitizerCost * 150 * 1024);
    }
}

}  // namespace
}  // namespace reelpost::movie
