#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "movie_bytes.h"
#include "platform/base/text.h"
#include "platform/base/zlib_stream.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"
#include "swf/abc/do_abc.h"

namespace reelpost::swf {
namespace {

// One of everything, with the values that are easiest to lose.
const std::string kHead = "01000000 6E00 10002E";
const std::string kBlock =
    "00 02 FFFFFFFF0F  02 FEFFFFFF0F"                                         // ints, uints
    "05 000000000000F0FF 000000000000F8FF 000000000000F87F 0000000000000080"  // doubles
    "03 04 410025E9 01 20"                                                    // strings
    "02 1601  03 020101 00"                                                   // namespaces, their sets
    "07 070102 090201 0F02 11 1B01 1D010102"                                  // multinames
    "02 01 02 03 01 FF 01 0103 02  00 00 00 88 00"                            // methods
    "01 01 01 0102"                                                           // metadata
    "01 01 02 1F 01 01 03 00 02 01 56 01 02 01 03 01 00  02 E1 00 01 00"      // an instance
    "01 01 01 00 00 00 00"                                                    // its class
    "01 00 00"                                                                // scripts
    "01 00 01 02 03 04 02 D047 01 0102030405 00";                             // bodies

TEST(DoABC, KeepsItsCodeInEveryXmlMode) {
    const test::TempFolder folder;
    for (int mode = 0; mode < 8; ++mode) {
        const bool parsed = mode & 1, as_bytes = mode & 2, external = mode & 4;
        TXMLReadWriteSettings settings{.ActionsAsByteCode = as_bytes, .XMLFolder = folder.Root()};
        settings.ExternalKinds.Set(DataKind::kActions, external);
        const std::string xml = ToXml(*Parse(tagDoABC, kHead + kBlock, {.ParseContent = parsed}), settings);

        const XmlNode element = ParseXml(xml);
        EXPECT_EQ(element.GetString("FileType", ""), !external ? "" : as_bytes ? "bytecode" : "AC") << xml;
        EXPECT_EQ(element.Children().size(), parsed && !as_bytes && !external ? 7 : 0) << xml;
        EXPECT_EQ(BodyOf(*FromXml(xml, settings)), Hex(kHead + kBlock)) << xml;
    }
}

TEST(DoABC, ReadsBytesThatAreWrappedInOneElement) {
    const std::string start = "<DoABC Name='n' LazyInitializeFlag='true' Version='46.0.16.0'>";
    EXPECT_EQ(BodyOf(*FromXml(start + "<Data>" + kBlock + "</Data></DoABC>")), Hex(kHead + kBlock));
    EXPECT_EQ(BodyOf(*FromXml(start + "<ConstantPool><Int>5</Int></ConstantPool></DoABC>")),
              Hex(kHead + "00 0205 000000000000 0000000000"));
}

TEST(DoABC, RefusesABlockThatIsCutShortAnywhere) {
    const std::string body = Hex(kHead + kBlock);
    for (size_t length = 2; length < body.size(); length += 2) {
        EXPECT_THROW(Parse(tagDoABC, body.substr(0, length)), EReadError) << length;
    }
    EXPECT_THROW(Parse(tagDoABC, kHead + "00 FFFFFFFF0F"), EReadError);
}

/// A movie whose one string constant is `placeholder`.
std::string MovieWith(const std::string& placeholder) {
    return "class Main { static function main() { flash.Lib.current.name = received(); }"
           " @:noInline static function received() return '" +
           placeholder + "'; }";
}

TEST(DoABC, CarriesALongTextInPlaceOfACompiledPlaceholder) {
    const test::TempFolder folder;
    const std::string placeholder = "PARAMS_XML_VALUE";
    std::string text;
    while (text.size() < 70000) text += "Привет, 世界 " + std::to_string(text.size());
    folder.Write("Main.hx", MovieWith(placeholder));
    test::OutputOf({"haxe", "-cp", folder.Root(), "-main", "Main", "--swf", folder / "skin.swf"});

    TSWFStreamReader skin(folder / "skin.swf");
    skin.ScanTags(true, true);
    movie::TFlashMovie player(0, 0, 11000, 8000, skin.GetFPS(), scTwips);
    for (TSWFTagInfo& entry : skin.Tags) {
        if (auto* code = dynamic_cast<TSWFDoABC*>(entry.TagObject.get())) {
            for (int i = 0, count = code->ConstantPool.StringCount(); i < count; ++i) {
                if (code->ConstantPool.GetString(i) == placeholder) code->ConstantPool.SetString(i, text);
            }
        }
        player.ObjectList().push_back(std::move(entry.TagObject));
    }
    player.SetVersion(skin.Version());
    player.SetCompressed(true);
    player.MakeStream();
    TMemoryStream file;
    player.SaveToStream(file);

    // The length takes three bytes of seven bits.
    const std::string prefix{static_cast<char>(text.size() | 0x80), static_cast<char>(text.size() >> 7 | 0x80),
                             static_cast<char>(text.size() >> 14)};
    const Bytes content = Inflate(file.Data().subspan(8), 1 << 20);
    EXPECT_EQ(::reelpost::Load<uint32_t>(&file.Data()[4]), content.size() + 8);
    EXPECT_NE(AsText(content).find(prefix + text), std::string::npos);
    EXPECT_EQ(AsText(content).find(placeholder), std::string::npos);

    TSWFStreamReader published(file);
    published.ScanTags(true, true);
    EXPECT_EQ(published.Tags.size(), skin.Tags.size());
    EXPECT_EQ(std::ranges::count(published.Tags, tagDoABC, &TSWFTagInfo::Code), 1);
}

}
}
