#include <gmock/gmock.h>

#include "movie_bytes.h"
#include "platform/base/number_text.h"
#include "platform/base/warning.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/plain_actions.h"
#include "swf/actions/push_action.h"
#include "swf/io/md5.h"
#include "swf/tags/control_tags.h"
#include "swf/tags/define_morph_shape.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::swf {
namespace {

using testing::HasSubstr;

struct Body {
    const char* what;
    uint16_t code;
    const char* hex;
};

// Assembled by hand from the format's layouts. Each holds something that is easily lost.
constexpr Body kBodies[] = {
    {"a transform that brightens and inverts", tagPlaceObject, "0100 0100 00 692CC00800"},
    {"the ActionScript 3 flag", tagFileAttributes, "08000000"},
    {"drawing flags", tagFileAttributes, "68000000"},
    {"a debugger's reserved word", tagEnableDebugger2, "7519 2431 00"},
    {"a stream head's reserved bits", tagSoundStreamHead2, "27 32 4000"},
    {"metadata beyond ASCII", tagMetadata, "C3A9 00"},
    {"a label that is not UTF-8", tagFrameLabel, "E9 00 01"},
    {"scene offsets", tagDefineSceneAndFrameLabelData, "02 004100 0A4200 01 054300"},
    {"a nested class name", tagDefineSprite, "0100 0000 8611 0008 0100 4100 0000"},
    {"frames that a sprite states", tagDefineSprite, "0100 0300 4000 0000"},
    {"a sprite that ends without an End tag", tagDefineSprite, "0100 0200 4000 4000"},
    {"a zero byte in a constant, an infinity, a type name and method flags", tagDoABC,
     "01000000 00 1000 2E00 00 00 02000000000000F07F 0203410042 00 00 021D010101 0100000030 00 00 00 00"},
    {"a negative int whose sign fills its fifth byte", tagDoABC,
     "01000000 00 1000 2E00 02FFFFFFFF7F 00 00 00 00 00 00 00 00 00 00 00"},
    {"an action with spare bytes", tagDoAction, "81 0300 0100 07 06 00"},
    {"a jump past the end", tagDoAction, "07 990200 0200 00"},
    {"code behind the end, where a jump leads", tagDoAction, "990200 0100 00 06 00"},
    {"code behind the end that has no end of its own", tagDoAction, "07 00 06"},
    {"a URL beyond ASCII", tagDoAction, "83 0400 C3A900 00 00"},
    {"a string that looks like null", tagDoAction, "96 0F00 00466C6173685661725F6E756C6C00 00"},
    {"a double, high word first", tagDoAction, "96 0900 06 0000F03F00000000 00"},
    {"a pushed true that is not one", tagDoAction, "96 0400 05 02 05 01 00"},
    {"jumps back, forward and into an action", tagDoAction, "06 990200FAFF 9D02000100 07 990200FFFF 00"},
    {"try, an empty catch and finally", tagDoAction, "8F 0800 07 0100 0000 0200 03 06 0707 00"},
    {"a catch that ends inside an action", tagDoAction, "8F 0800 03 0100 0200 0100 00 06 9E0000 07 00"},
    {"gradient modes", tagDefineShape, "0100 00 01 10 00 D1 00FF0000 00 10 00"},
    {"new styles without a move", tagDefineShape2, "0100 00 00 00 00 40 0100FF0000 00 10 00"},
    {"selections without styles to select", tagDefineShape, "0100 00 00 00 12 2B6150 00"},
    {"the winding rule and edge bounds", tagDefineShape4, "0100 00 1088 04 00 00 00 00"},
    {"a PNG in a JPEG tag", tagDefineBitsJPEG2, "0100 89504E47 0D0A"},
    {"a JPEG with trailing bytes", tagDefineBitsJPEG2, "0100 FFD8 11 FFD9 00"},
    {"a PNG between JPEG markers", tagDefineBitsJPEG2, "0100 FFD8 89504E47 FFD9"},
    {"a JPEG without alpha", tagDefineBitsJPEG3, "0100 05000000 FFD811FFD9"},
    {"an empty curve and gradient modes in a morph", tagDefineMorphShape,
     "0100 00 00 14000000 01 10 00 00 51 0001020304 FF05060708 00 10 800000 00 800000"},
    {"caps and join of a morph line", tagDefineMorphShape2,
     "0100 00 00 00 00 01 14000000 00 01 1400 2800 6001 0003 01020304 05060708 01 00 01 00"},
    {"a key handler", tagPlaceObject2, "80 0100 0000 00000200 00000200 03000000 41 06 00 00000000"},
    {"the bitmap cache byte before handlers", tagPlaceObject3,
     "8004 0100 00 0000 01000000 01000000 01000000 00 00000000"},
    {"an image with a character and a class", tagPlaceObject3, "0210 0100 4100 0500"},
    {"an image with a character and an empty class", tagPlaceObject3, "0210 0100 00 0500"},
    {"an image with a character whose encoder left the class out", tagPlaceObject3, "0210 0100 0500"},
    {"a handler with code behind its end", tagPlaceObject2,
     "80 0100 0000 01000000 01000000 04000000 07 00 06 00 00000000"},
    {"an empty instance name", tagPlaceObject2, "20 0100 00"},
    {"an all-events mask beyond its handlers", tagPlaceObject2,
     "80 0100 0000 05000000 01000000 02000000 06 00 00000000"},
    {"a convolution's default colour", tagPlaceObject3, "0001 0100 01 05 0101 0000803F 00000000 0000803F 01020304 03"},
    {"font codes without a font before them", tagDefineFontInfo, "0100 0141 00 414243"},
    {"zone masks", tagDefineFontAlignZones, "0100 40 01 01000200 03"},
    {"a font class and its height", tagDefineEditText, "0100 00 0080 4100 F000 00"},
    {"a field made from static text", tagDefineEditText, "0100 00 0004 00"},
    {"an empty initial text", tagDefineEditText, "0100 00 8000 00 00"},
    {"a font name with its terminator, and a layout without glyphs", tagDefineFont2,
     "0100 80 00 06 417269616C00 0000 0A00 0400 0200 0000"},
    {"narrow codes in a font without glyphs, layout or code table offset", tagDefineFont3, "0100 00 00 01 41 0000"},
    {"a code table offset and a layout without glyphs", tagDefineFont2,
     "0100 80 00 01 41 0000 0200 0A00 0400 0200 0000"},
    {"conditions and a key", tagDefineButton2, "0100 00 0300 00 0600 2000 0600 0000 101B 0700"},
    {"a sound class with an envelope", tagStartSound2, "4100 2D 01000000 0200 01 03000000 0400 0500"},
};

TEST(Tags, KeepTheirBodiesThroughParsingCopyingAndXml) {
    for (const auto& [what, code, hex] : kBodies) {
        for (bool parse : {true, false}) {
            SCOPED_TRACE(std::string(what) + (parse ? "" : ", unparsed"));
            auto tag = Parse(code, hex, {.Version = 9, .ParseContent = parse});
            EXPECT_EQ(BodyOf(*tag), Hex(hex));
            const auto copy = CreateTagObject(code);
            copy->CopyFrom(*tag);
            tag.reset();
            EXPECT_EQ(BodyOf(*copy), Hex(hex));
            EXPECT_EQ(BodyOf(*FromXml(ToXml(*copy))), Hex(hex)) << ToXml(*copy);
        }
    }
}

TEST(Tags, KeepTheirBodiesThroughDataFilesWhereverTheDataFolderIs) {
    const test::TempFolder folder;
    for (const Path& data_folder : {Path(), Path("data"), folder / "below"}) {
        for (bool as_byte_code : {false, true}) {
            TXMLReadWriteSettings settings{.ActionsAsByteCode = as_byte_code,
                                           .ExternalKinds = FlagSet<DataKind>::FromBits(0xFF),
                                           .XMLFolder = folder.Root(),
                                           .DataFolder = data_folder};
            for (const auto& [what, code, hex] : kBodies) {
                EXPECT_EQ(BodyOf(*FromXml(ToXml(*Parse(code, hex), settings), settings)), Hex(hex)) << what;
            }
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "data/image0.dat"));
}

/// A movie of that version with one frame label.
std::string LabelMovie(int version, std::string_view label) {
    return BytesToHex(Bytes{'F', 'W', 'S', static_cast<uint8_t>(version), 0, 0, 0, 0}) + "00 0018 0100 FF0A" +
           IntToHex(label.size() + 1, 2) + "000000" + BytesToHex(AsBytes(label)) + "00 4000 0000";
}

TEST(Xml, ShowsStringsAsTheMovieStoresThemInXmlThatOthersRead) {
    const test::TempFolder folder;
    const struct {
        int version;
        std::string label, shown;
    } cases[] = {
        {9, "Gr\xC3\xBC\xC3\x9F", "Name=\"Grüß\""},
        {5, "caf\xE9", "Name=\"café\""},
        {9, "caf\xE9", "NameAsBytes=\"true\" Name=\"café\""},
        {9, "A\x01\x0B\t\r\n%", "NameAsBytes=\"true\" Name=\"A%01%0B%09%0D%0A%25\""},
        {5, "\x1F\xFF", "NameAsBytes=\"true\" Name=\"%1Fÿ\""},
        {9, "tab\tand\r\nbreak", "Name=\"tab&#9;and&#13;&#10;break\""},
    };
    for (const auto& [version, label, shown] : cases) {
        SCOPED_TRACE(label);
        TSWFStreamReader movie;
        TMemoryStream file(HexToBytes(LabelMovie(version, label)));
        movie.LoadFromStream(file);
        movie.ScanTags(true, true);
        const std::string xml = FormatXml(movie.SaveToXML());
        EXPECT_THAT(xml, HasSubstr(shown));
        const auto lint = test::RunCommand({"xmllint", "--noout", folder.Write("movie.xml", xml)});
        EXPECT_EQ(lint.status, 0) << lint.errors;
        TSWFStreamReader loaded;
        ASSERT_TRUE(loaded.LoadFromXML(ParseXml(xml), true));
        loaded.MakeStream();
        movie.MakeStream();
        EXPECT_EQ(BytesToHex(loaded.GetBodyStream().Data()), BytesToHex(movie.GetBodyStream().Data()));
    }
}

TEST(Xml, TakesTypedTextInTheMovieEncoding) {
    // Windows-1252 has no byte for a character beyond it, which becomes "?" with a warning.
    const struct {
        std::string_view version, name, body;
        bool warns;
    } cases[] = {
        {"9", "ö", "C3B600", false},
        {"5", "ö", "F600", false},
        {"9", "ö漢", "C3B6E6BCA200", false},
        {"5", "ö漢", "F63F00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::string(c.name));
        std::vector<std::string> warnings;
        const ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
        TSWFStreamReader movie;
        movie.LoadFromXML(ParseXml("<SWF XMax='0' YMax='0' FPS='1' Version='" + std::string(c.version) +
                                   "'><FrameLabel Name='" + std::string(c.name) + "'/></SWF>"),
                          true);
        EXPECT_EQ(BodyOf(*movie.GetTagInfo(0).TagObject), c.body);
        if (c.warns)
            EXPECT_THAT(warnings, testing::ElementsAre(HasSubstr("\"ö漢\"")));
        else
            EXPECT_THAT(warnings, testing::IsEmpty());
    }
}

TEST(Tags, ReportADataFileThatCannotBeWritten) {
    const test::TempFolder folder;
    const TXMLReadWriteSettings settings{.ExternalKinds = {DataKind::kOther},
                                         .XMLFolder = folder.Write("file", "not a folder")};
    EXPECT_THROW(ToXml(*Parse(tagDefineBinaryData, "0100 00000000 41"), settings), EFCreateError);
}

TEST(Tags, ReadHandWrittenXml) {
    const std::pair<const char*, const char*> cases[] = {
        {"<SetBackgroundColor Color='$0000FF'/>", "FF0000"},
        {"<tag77>4100</tag77>", "4100"},
        {"<ProductInfo ProductId='1' Edition='2' Version='9.123' BuildNumber='0.1.0.2' Date='00000001:00000002'/>",
         "01000000 02000000 09 7B 01000000 02000000 0200000001000000"},
        {"<ProductInfo ProductId='1' Edition='2' Version='300.1' BuildNumber='0.1.0.2' Date='00000001:00000002'/>",
         "01000000 02000000 01 00 01000000 02000000 0200000001000000"},
        {"<ExportAssets><Object ID='1' Name='a'/><Object ID='2' Name='A'/></ExportAssets>", "0100 0200 6100"},
        {"<DoAction><push><V>1</V><V>true</V><V>FlashVar_null</V><V>x</V></push></DoAction>",
         "960B00 0701000000 0501 02 007800 00"},
        {"<DefineShape3 ID='1' XMax='0' YMax='0'><FillStyles><Solid Color='4278190335'/></FillStyles><Edges><Line "
         "X='0' Y='0'/></Edges></DefineShape3>",
         "0100 00 01 00FF0000FF 00 10 C100"},
        {"<PlaceObject3 Depth='1'><Filters><Shadow BlurX='0' BlurY='0' Passes='medium' Angle='45' Distance='0' "
         "Strength='150' InnerShadow='0' Knockout='0' Color='#000000'/></Filters></PlaceObject3>",
         "0001 0100 01 00 000000FF 00000000 00000000 0FC90000 00000000 8001 22"},
        {"<DefineButton ID='1'><ButtonRecord ID='2' Depth='1' State=' up, HITTEST' BlendMode='3'><ColorTransform "
         "AddR='1'/></ButtonRecord></DefineButton>",
         "0100 09 0200 0100 00 00 00"},
    };
    for (const auto& [xml, hex] : cases) EXPECT_EQ(BodyOf(*FromXml(xml)), Hex(hex)) << xml;
}

TEST(Tags, RefuseXmlThatWouldLoseSomething) {
    for (const char* xml :
         {"<DoAction><Jump Label='nowhere'/></DoAction>", "<DefineBinaryData ID='1' File='missing.dat'/>",
          "<RemoveObject2 Depth='65536'/>", "<SetTabIndex Depth='1'/>", "<SetBackgroundColor Color='#GG0000'/>",
          "<DefineShape ID='1' XMax='0' YMax='0'><Edges><Line X='70000' Y='0'/></Edges></DefineShape>",
          "<DefineShape ID='1' XMax='0' YMax='0'><Edges><Curve ControlX='1' ControlY='1' AnchorX='0' "
          "AnchorY='-70000'/></Edges></DefineShape>"}) {
        EXPECT_THROW(BodyOf(*FromXml(xml)), Exception) << xml;
    }
}

TEST(Tags, LeaveTheStreamAsItWasWhenTheirBodyCannotBeWritten) {
    const auto shape =
        FromXml("<DefineShape ID='1' XMax='0' YMax='0'><Edges><Line X='70000' Y='0'/></Edges></DefineShape>");
    TMemoryStream target(HexToBytes("0040"));
    target.SetPosition(2);
    TBitsEngine engine(target);
    EXPECT_THROW(shape->WriteToStream(engine), ESWFError);
    EXPECT_EQ(BytesToHex(target.Data()), "0040");
    EXPECT_EQ(target.Position(), 2);
}

TEST(Tags, ASpriteGoesOnAfterATagWithSpareBytes) {
    EXPECT_EQ(BodyOf(*Parse(tagDefineSprite, "0100 0100 0307 0100 FF 4000 0000")),
              Hex("0100 0100 0207 0100 4000 0000"));
}

TEST(Actions, LabelsFollowInsertedActionsAlsoInCopies) {
    TSWFDoAction tag;
    TSWFActionList& actions = tag.Actions();
    actions.push_back(actions.Add<TSWFActionJump>().GetLabel());
    EXPECT_EQ(BodyOf(tag), Hex("9902000000 00"));

    TSWFDoAction copy;
    copy.Assign(tag);
    copy.Actions().insert(copy.Actions().begin() + 1, std::make_shared<TSWFActionCall>());
    EXPECT_EQ(BodyOf(copy), Hex("9902000300 9E0000 00"));
    EXPECT_EQ(BodyOf(*FromXml(ToXml(copy))), BodyOf(copy));

    actions.pop_back();
    EXPECT_THROW(BodyOf(tag), ESWFError);
}

TEST(Actions, OutliveTheScriptThatTheyWereReadFrom) {
    // A push, an add, and a function declaration with spare bytes, which stays raw.
    auto tag = Parse<TSWFDoAction>(tagDoAction, "960200 0801 0A 9B0800 6600 0000 0000 0000 00");
    std::shared_ptr<TSWFAction> push = tag->Actions().front(), raw = tag->Actions().back();
    const std::string second =
        BytesToHex(BytesWrittenBy([&](TBitsEngine& out) { tag->Actions()[1]->WriteToStream(out); }));
    tag.reset();
    EXPECT_EQ(BytesToHex(BytesWrittenBy([&](TBitsEngine& out) { push->WriteToStream(out); })), "9602000801");
    EXPECT_EQ(second, "0A");
    EXPECT_EQ(raw->Code, TSWFActionByteCode::kCode);
}

TEST(Actions, AValueListTakenFromAReadPushOutlivesTheScriptAndGrowsAfterIt) {
    auto tag = Parse<TSWFDoAction>(tagDoAction, "960800 00 6E616D6500 0801 0A 00");
    auto values = std::move(static_cast<TSWFActionPush&>(*tag->Actions().front()).Values);
    tag.reset();
    for (int64_t more : {2, 3, 4}) values.push_back({more, PushType::kConstant8});
    TSWFActionPush push;
    push.Values = values;
    EXPECT_EQ(BytesToHex(BytesWrittenBy([&](TBitsEngine& out) { push.WriteToStream(out); })),
              Hex("960E00 006E616D6500 0801 0802 0803 0804"));
}

TEST(Actions, KeepAFixedBlockSizeAfterALabelledOne) {
    TSWFDoAction tag;
    TSWFActionList& actions = tag.Actions();
    auto& attempt = actions.Add<TSWFActionTry>();
    attempt.CatchBlock = true;
    attempt.SetCatchSize(1);
    actions.Add<TSWFActionPlay>();
    actions.push_back(attempt.GetTryLabel());
    actions.Add<TSWFActionStop>();
    const std::string body = BodyOf(tag);
    EXPECT_EQ(body, Hex("8F0800 01 0100 0100 0000 00 06 07 00"));
    EXPECT_EQ(BodyOf(*FromXml(ToXml(tag))), body) << ToXml(tag);
}

TEST(Placement, AnnouncesItsKeyHandlerAndEndsRawActionsThatEndInZero) {
    TSWFPlaceObject2 place;
    place.SetSWFVersion(6);
    place.GetClipActions().AddRecord({}, 'A').push_back(std::make_shared<TSWFActionByteCode>(HexToBytes("8102000000")));
    EXPECT_EQ(BodyOf(place), Hex("80 0000 0000 00000200 00000200 07000000 41 8102000000 00 00000000"));
}

TEST(Placement, ReadsTheClassNameOfAnImageUnlessOnlyTheLayoutWithoutOneFits) {
    struct Case {
        const char* hex;
        uint16_t character;
        const char* class_name;
    };
    constexpr Case kCases[] = {
        {"0210 0100 4100 0500", 5, "A"},
        {"0210 0100 0500", 5, ""},
        // A byte beyond the fields leaves neither layout filling the body; the format's one holds.
        {"0210 0100 4100 0500 01", 5, "A"},
        {"0210 0100 00 0500 01", 5, ""},
    };
    for (const auto& [hex, character, class_name] : kCases) {
        SCOPED_TRACE(hex);
        const auto place = Parse<TSWFPlaceObject3>(tagPlaceObject3, hex);
        EXPECT_EQ(place->CharacterId, character);
        EXPECT_EQ(place->ClassName, class_name);
    }
}

TEST(Placement, AnnouncesTheClassNameGivenToAnImage) {
    TSWFPlaceObject3 place;
    place.Depth = 1;
    place.CharacterId = 5;
    place.HasImage = true;
    place.SetClassName("A");
    EXPECT_EQ(BodyOf(place), Hex("0218 0100 4100 0500"));
}

TEST(Fonts, ReadTheLayoutOfAFontWithoutGlyphsBehindTheCodeTableOffsetWhereNeitherLayoutFits) {
    // The offset, ascent 10, descent 4, leading 2, no kerning, and a byte beyond.
    const auto font = Parse<TSWFDefineFont2>(tagDefineFont2, "0100 80 00 01 41 0000 0200 0A00 0400 0200 0000 FF");
    EXPECT_FALSE(font->OmitsCodeTableOffset);
    EXPECT_EQ(font->Ascent, 10);
    EXPECT_EQ(font->Descent, 4);
    EXPECT_EQ(font->Leading, 2);
}

TEST(Fonts, TakeWideOffsetsWhenTheOutlinesNeedThem) {
    TSWFDefineFont2 font;
    font.CodeTable = {'a', 'b'};
    font.GlyphShapes.assign(2, ShapeRecords(10000, TSWFStraightEdgeRecord{30000, 30000}));
    const auto read = Parse<TSWFDefineFont2>(tagDefineFont2, BodyOf(font));
    EXPECT_TRUE(read->WideOffsets);
    EXPECT_EQ(read->CodeTable, font.CodeTable);
}

TEST(Morph, APlainShapeBecomesAnExtendedOne) {
    TSWFDefineMorphShape2 extended;
    extended.Assign(*Parse(tagDefineMorphShape, "0100 1088 00 00000000 00 01 1400 2800 01020304 05060708 01 00 00 00"));
    EXPECT_EQ(BodyOf(extended),
              Hex("0100 1088 00 1088 00 01 12000000 00 01 1400 2800 0000 01020304 05060708 01 00 01 00"));
}

TEST(Records, AdjustColoursAndRotate) {
    TSWFColorMatrixFilter filter;
    filter.AdjustColor(0, 100, 0, 0);
    EXPECT_EQ(std::pair(filter.GetValue(6), filter.GetValue(9)), std::pair(11.f, -635.f));
    filter.AdjustColor(0, 0, 0, 200);
    EXPECT_FLOAT_EQ(filter.GetValue(1), -1.8282);

    TSWFMatrix matrix;
    matrix.Rotate(90);
    EXPECT_EQ((std::array{matrix.GetScaleX(), matrix.GetSkewX(), matrix.GetSkewY()}), (std::array{0.f, 1.f, -1.f}));
}

TEST(Md5Crypt, AgreesWithOpenSsl) {
    for (const std::string& password : {std::string("a"), std::string("pässword"), std::string(70, 'x')}) {
        const std::string hash = MD5Crypt(password);
        EXPECT_EQ(test::OutputOf({"openssl", "passwd", "-1", "-salt", hash.substr(3, 2), password}), hash + "\n");
        EXPECT_EQ(MD5Crypt(password, hash), hash);
    }
}

}  // namespace
}  // namespace reelpost::swf
