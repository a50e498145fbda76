#include <gmock/gmock.h>

#include "movie_bytes.h"
#include "swf/actions/branch_actions.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::swf {
namespace {

struct Layout {
    const char* what;
    uint16_t code;
    uint8_t version;
    const char* read;
    /// What is written back; the same bytes when empty.
    const char* written = "";
};

// Layouts whose fields shift when one width or one link is wrong.
constexpr Layout kLayouts[] = {
    {"handlers before version 6 have two-byte event flags", tagPlaceObject2, 5,
     "80 0100 0000 0100 0100 02000000 06 00 0000"},
    {"button handlers linked by their sizes", tagDefineButton2, 9,
     "0100 00 0A00 01 0200 0100 00 00 00 0600 0100 06 00 0000 2000 07 00"},
    {"a bitmap cache flag without its byte", tagPlaceObject3, 9, "0004 0100", "0004 0100 01"},
    {"a morph line filled with a focal gradient", tagDefineMorphShape2, 9,
     "0100 00 00 00 00 01 1C000000 00 01 1400 2800 08 00 13 00 00 01 00 01020304 FF 05060708 4000 C0FF 01 00 01 00"},
    {"a button sound on one transition", tagDefineButtonSound, 9, "0100 0000 0500 00 0000 0000"},
};

TEST(DisplayTags, KeepTheirLayoutThroughParsingCopyingAndXml) {
    for (const auto& [what, code, version, read, written] : kLayouts) {
        const std::string expected = Hex(*written != 0 ? written : read);
        for (bool parse : {true, false}) {
            SCOPED_TRACE(std::string(what) + (parse ? "" : ", unparsed"));
            auto tag = Parse(code, read, {.Version = version, .ParseContent = parse});
            ASSERT_EQ(tag->TagCode, code);
            EXPECT_EQ(BodyOf(*tag), expected);
            const auto copy = CreateTagObject(code);
            copy->CopyFrom(*tag);
            EXPECT_EQ(BodyOf(*copy), expected);
            TXMLReadWriteSettings settings{.ExternalKinds = {}};
            const auto back = ReadTagFromXML(ParseXml(ToXml(*tag)), settings, {.Version = version});
            EXPECT_EQ(BodyOf(*back), expected) << ToXml(*tag);
        }
    }
}

TEST(DisplayTags, EndAHandlerWhoseLastActionIsALabel) {
    TSWFPlaceObject2 place;
    place.SetSWFVersion(6);
    TSWFClipActionRecord& handler = place.GetClipActions().AddRecord(TClipEvents::FromBits(1 << ceLoad));
    handler.push_back(handler.Add<TSWFActionJump>().GetLabel());
    EXPECT_EQ(BodyOf(place), Hex("80 0000 0000 01000000 01000000 06000000 9902000000 00 00000000"));
}

TEST(DisplayTags, RefuseXmlValuesWiderThanTheirFields) {
    for (const char* xml : {
             "<DefineVideoStream ID='1' Width='1' Height='1' NumFrames='1' Codec='2' VideoFlagsDeblocking='8' "
             "VideoFlagsSmoothing='0'/>",
             "<SoundStreamHead><Playback SoundRate='4' SoundSize='0' SoundType='0'/><Stream SoundCompression='1' "
             "SoundRate='0' SoundSize='0' SoundType='0' SampleCount='1'/></SoundStreamHead>",
             "<CSMTextSettings ID='1' UseFlashType='1' GridFit='8' Thickness='0' Sharpness='0'/>",
             "<DefineButton2 ID='1'><EventActions><Actions Event='OverDownToIdle' KeyCode='128'/></EventActions>"
             "</DefineButton2>",
         }) {
        EXPECT_THROW(FromXml(xml), Exception) << xml;
    }
}

}  // namespace
}  // namespace reelpost::swf
