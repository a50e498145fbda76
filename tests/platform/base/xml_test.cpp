#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/settings_store.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

using namespace std::string_literals;

TEST(Xml, KeepsWhiteSpaceAndControlCharacters) {
    for (const std::string& text : {"   "s, "\n"s, "a\r\nb\rc\td"s, "\0\1\x1F"s, "<&>\"'&amp;]]>日😀"s}) {
        XmlNode root("root");
        root.SetString("value", text);
        root.AddChild("child").SetText(text);
        EXPECT_EQ(ParseXml(FormatXml(root)), root) << FormatXml(root);
        root.Children().front().SetWritesCData(true);
        EXPECT_EQ(ParseXml(FormatXml(root)).Child("child").Text(), text) << FormatXml(root);
    }
}

TEST(Xml, PythonReadsWhatWeWrite) {
    XmlNode root("root");
    root.SetString("a", "1\r\n\t\"2");
    root.AddChild("b").SetText(" <日\r\n");
    const char* script =
        "import sys, xml.etree.ElementTree as x; r = x.parse(sys.stdin.buffer).getroot();"
        "sys.stdout.buffer.write((r.get('a') + r[0].text).encode())";
    EXPECT_EQ(test::OutputOf({"python3", "-c", script}, FormatXml(root)), "1\r\n\t\"2 <日\r\n");
}

TEST(Xml, ReadsLineEndsAndWhiteSpaceAsPythonDoes) {
    const std::string document = "<a b='1\r\n2\t3\r4&#13;'>x\r\ny\rz&#13;\r<![CDATA[p\r\nq\r]]></a>";
    const XmlNode root = ParseXml(document);
    const char* script =
        "import sys, xml.etree.ElementTree as x; r = x.fromstring(sys.stdin.buffer.read());"
        "sys.stdout.buffer.write((r.get('b') + '|' + r.text).encode())";
    EXPECT_EQ(root.GetString("b") + "|" + root.Text(), test::OutputOf({"python3", "-c", script}, document));
}

TEST(Xml, ReadsTextOfPiecesAsPythonDoesAndSaysWhereEachPieceStands) {
    const std::string document =
        "<a>x&#10;y<!--\n-->z<![CDATA[p\nq]]>\r\n<?pi\n?> <![CDATA[r]]>&#13;\ns<b/>\n<![CDATA[t]]>\n</a>";
    const XmlNode root = ParseXml(document, XmlCharacters::kAny, XmlTextPlaces::kKept);
    const char* script =
        "import sys, xml.etree.ElementTree as x; r = x.fromstring(sys.stdin.buffer.read());"
        "sys.stdout.buffer.write(r.text.encode())";
    // Python's text ends at the child element; white space beside it only lays the element out.
    EXPECT_EQ(root.Text(), test::OutputOf({"python3", "-c", script}, document) + "t");
    EXPECT_EQ(root.TextPlace().line, 1);
    EXPECT_EQ(root.TextPlace().column, 4);
    std::vector<std::tuple<size_t, int64_t, int64_t>> breaks;
    for (const XmlNode::TextBreak& at : root.TextBreaks())
        breaks.emplace_back(at.offset, at.place.line, at.place.column);
    const std::vector<std::tuple<size_t, int64_t, int64_t>> expected = {
        {2, 1, 10},   // after a reference to a line end, which the line goes on past
        {3, 2, 4},    // after the comment
        {4, 2, 14},   // in the section
        {7, 3, 5},    // the white space between two sections, on either side of the instruction
        {8, 5, 3},    //
        {9, 5, 13},   // the next section
        {10, 5, 17},  // the text after it, and after its reference
        {11, 5, 22},  //
        {13, 7, 10},  // the section after the element
    };
    EXPECT_EQ(breaks, expected);
    // A reference takes more of its line than its character.
    const XmlNode escaped = ParseXml("<a>p&lt;q&#233;r</a>", XmlCharacters::kAny, XmlTextPlaces::kKept);
    ASSERT_EQ(escaped.TextBreaks().size(), 2u);
    EXPECT_EQ(escaped.TextBreaks()[0].offset, 2u);
    EXPECT_EQ(escaped.TextBreaks()[0].place.column, 9);
    EXPECT_EQ(escaped.TextBreaks()[1].offset, 5u);
    EXPECT_EQ(escaped.TextBreaks()[1].place.column, 16);
    // Other readers read the same text, and keep no places for it.
    const XmlNode plain = ParseXml(document);
    EXPECT_EQ(plain.Text(), root.Text());
    EXPECT_EQ(plain.TextPlace().line, 0);
    EXPECT_TRUE(plain.TextBreaks().empty());
}

TEST(Xml, KeepsWhiteSpaceBetweenTextsThatACommentOrAnInstructionParts) {
    const char* script =
        "import sys, xml.etree.ElementTree as x; r = x.fromstring(sys.stdin.buffer.read());"
        "sys.stdout.buffer.write(r.text.encode())";
    for (const std::string document :
         {"<a><![CDATA[p]]>\n<!--c-->q</a>", "<a>p<?i?>\n<![CDATA[q]]></a>",
          "<a><![CDATA[p]]> <!--c--> <?i?>\tq <![CDATA[r]]></a>", "<a>p<!--c--> <!--d-->q<b/> </a>"}) {
        EXPECT_EQ(ParseXml(document).Text(), test::OutputOf({"python3", "-c", script}, document)) << document;
    }
}

TEST(Xml, ReadsUtf16) { EXPECT_EQ(ParseXml("\xFF\xFE<\0a\0>\0\xE5\x65<\0/\0a\0>\0"s).Text(), "日"); }

TEST(Xml, RefusesMalformedAndHostileDocuments) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep = i < 50000 ? std::move(deep) + "<a>" : std::move(deep) + "</a>";
    for (const std::string& text :
         {""s, "<a>"s, "<a/><b/>"s, "<a/>x"s, "<a x='1' x='2'/>"s, "<a>\xFF</a>"s, "<a>&</a>"s,
          "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>"s, deep}) {
        EXPECT_THROW(ParseXml(text), EXmlError) << text.substr(0, 80);
    }
}

int64_t TreeBytes(const XmlNode& node) {
    int64_t bytes = node.OwnBytes();
    for (const XmlNode& child : node.Children()) bytes += TreeBytes(child);
    return bytes;
}

// What the elements of a document take is told before they are made, as they will take it, and the parser's share
// besides.
TEST(Xml, TellsWhatADocumentTakesBeforeItIsMade) {
    for (const std::string& text : {
             "<a/>"s,
             "<root>\n  <ShowFrame/>\n  <tag200/>\n</root>"s,
             "<a name='a value longer than a string holds in itself' b='1' c='2' d='3' e='4'>" +
                 std::string(5000, 'x') + "<b><![CDATA[" + std::string(100, 'y') + "]]></b></a>",
             "\xFF\xFE<\0a\0 \0b\0=\0'\0\xE5\x65'\0/\0>\0"s,
         }) {
        std::vector<int64_t> charges;
        const XmlNode root =
            ParseXml(text, XmlCharacters::kAny, XmlTextPlaces::kNone, [&](int64_t bytes) { charges.push_back(bytes); });
        ASSERT_EQ(charges.size(), 2) << text;
        // The parser's copy of the text at least.
        EXPECT_GE(charges[0], std::ssize(text)) << text;
        const int64_t made = TreeBytes(root);
        EXPECT_GE(charges[1], made) << text;
        EXPECT_LE(charges[1], made + 64) << text;
    }
}

// A document of little but markup would take some eighty times its bytes; it is refused before it is parsed, and
// the caller's allowance may refuse it too.
TEST(Xml, RefusesADocumentThatWouldTakeMoreThanItsSizeMay) {
    std::string markup = "<r>";
    for (int i = 0; i < 2'000'000; ++i) markup += "<a/>";
    markup += "</r>";
    int64_t charged = 0;
    try {
        ParseXml(markup, XmlCharacters::kAny, XmlTextPlaces::kNone, [&](int64_t bytes) { charged += bytes; });
        ADD_FAILURE() << "read";
    } catch (const EOutOfResources& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("Reading the XML document would take more than"));
    }
    EXPECT_EQ(charged, 0);
    const auto refuse = [](int64_t) { throw EOutOfResources("refused"); };
    EXPECT_THROW(ParseXml("<a/>", XmlCharacters::kAny, XmlTextPlaces::kNone, refuse), EOutOfResources);
    // One element a line, as programs write them, is read.
    std::string lines = "<r>\n";
    for (int i = 0; i < 200'000; ++i) lines += "  <ShowFrame/>\n";
    EXPECT_EQ(ParseXml(lines + "</r>").Children().size(), 200'000);
}

TEST(Xml, SaysWhereAMalformedDocumentGoesWrong) {
    struct Case {
        std::string text, place;
        XmlCharacters allowed = XmlCharacters::kAny;
    };
    std::string deep;
    for (int i = 0; i < 2002; ++i) deep += i < 1001 ? "<a>" : "</a>";
    const Case cases[] = {
        // What the parser refuses.
        {"<a>\r\n <b></a>", "at line 2, column 7 (offset 11)"},
        // Characters, not bytes, are counted.
        {"<a>\xE6\x97\xA5</b>", "at line 1, column 7 (offset 8)"},
        // A carriage return alone ends a line too, and a byte order mark is no character of the first line.
        {"<a>\r<b>\r\r </a>", "at line 4, column 4 (offset 12)"},
        {"\xEF\xBB\xBF<a></b>", "at line 1, column 6 (offset 8)"},
        // Other encodings are counted in their own characters and bytes.
        {"\xFF\xFE<\0a\0>\0\n\0<\0/\0b\0>\0"s, "at line 2, column 3 (offset 14)"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\xE9\xE9</b>", "at line 2, column 8 (offset 51)"},
        // A surrogate without its other half is a character an editor shows, though the parser drops it.
        {"\xFF\xFE<\0a\0>\0\x00\xD8x\0<\0/\0b\0>\0"s, "at line 1, column 8 (offset 16)"},
        {"\xFF\xFE<\0a\0>\0\x00\xDC\x00\xD8\n\0<\0/\0b\0>\0"s, "at line 2, column 3 (offset 18)"},
        {"\xFE\xFF\0<\0a\0>\xD8\x00\0<\0/\0b\0>"s, "at line 1, column 7 (offset 14)"},
        {"<Flash>\n  <Frame/>\n",
         "the document ends before the element \"Flash\" is closed at line 3, column 1 (offset 19)"},
        // And what is read from what it gives.
        {"<a>\n x & y</a>", "\"&\" does not begin a reference at line 2, column 4 (offset 7)"},
        {"<a>&nope;</a>", "unknown entity \"&nope;\" at line 1, column 4 (offset 3)"},
        {"<a XMax='1'\r\n   XMax='2'/>", "repeated attribute XMax at line 2, column 4 (offset 16)"},
        {"<a/>\n<b/>", "there must be exactly one root element at line 2, column 1 (offset 5)"},
        {"<a/>x", "there must be exactly one root element at line 1, column 5 (offset 4)"},
        {"<a/><![CDATA[x]]>", "there must be exactly one root element at line 1, column 5 (offset 4)"},
        {" \n", "there must be exactly one root element at line 2, column 1 (offset 2)"},
        {"<a>\xE6\x97</a>", "invalid character encoding at line 1, column 4 (offset 3)"},
        {"<a b='x\r\n&#1;'/>", "the character U+0001 is not allowed at line 2, column 1 (offset 9)",
         XmlCharacters::kXml10},
        {"<a>\t\x1B</a>", "the character U+001B is not allowed at line 1, column 5 (offset 4)", XmlCharacters::kXml10},
        {deep, "elements are nested too deeply at line 1, column 3001 (offset 3000)"},
        {"\xFF\xFE<\0a\0 \0x\0=\0'\0'\0 \0x\0=\0'\0'\0/\0>\0"s, "repeated attribute x at line 1, column 9 (offset 18)"},
    };
    for (const Case& c : cases) {
        try {
            ParseXml(c.text, c.allowed);
            ADD_FAILURE() << c.place;
        } catch (const EXmlError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.place), std::string::npos) << message;
        }
    }
}

TEST(Xml, AMalformedFileIsNamedWithThePlace) {
    const test::TempFolder folder;
    const Path file = folder.Write("actions.xml", "<Actions>\n  <Stop x='1' x='2'/>\n</Actions>");
    EXPECT_THAT([&] { LoadXmlFile(file); },
                testing::ThrowsMessage<EXmlError>("Cannot read file \"" + file.string() +
                                                  "\". The XML is not well-formed: repeated attribute x at line 2, "
                                                  "column 15 (offset 24)"));
}

TEST(Xml, AnElementReadFromADocumentSaysWhereItStandsInItsErrors) {
    const XmlNode root = ParseXml("\xEF\xBB\xBF<a>\r\n  <b n='x'/>\n\t<\xC3\xA9/><c/></a>");
    using testing::ThrowsMessage;
    EXPECT_THAT(
        [&] { root.Child("b").GetInt("n"); },
        ThrowsMessage<EXmlError>("'x' is not a valid value for attribute \"n\" of element \"b\" at line 2, column 3"));
    EXPECT_THAT([&] { root.Child("c").GetString("m"); },
                ThrowsMessage<EXmlError>("Element \"c\" at line 3, column 6 needs an attribute \"m\""));
    EXPECT_THAT([&] { root.Child("d"); },
                ThrowsMessage<EXmlError>("Element \"a\" at line 1, column 1 needs an element \"d\""));
    EXPECT_THAT([&] { XmlNode("made").GetString("m"); },
                ThrowsMessage<EXmlError>("Element \"made\" needs an attribute \"m\""));
}

TEST(Xml, OnRequestRefusesWhatXml10Forbids) {
    for (const std::string& text : {"<a>&#1;</a>"s, "<a b='&#0;'/>"s, "<a>&#xD800;</a>"s, "<a>&#xFFFF;</a>"s,
                                    "<a>\x1B</a>"s, "<a b='\xEF\xBF\xBE'/>"s}) {
        EXPECT_THROW(ParseXml(text, XmlCharacters::kXml10), EXmlError) << text;
        EXPECT_NO_THROW(ParseXml(text)) << text;
    }
    EXPECT_EQ(ParseXml("<a b='&#9;&#xA;'>&#13;\t\uFFFD😀</a>", XmlCharacters::kXml10).Text(), "\r\t\uFFFD😀");
}

TEST(Xml, AFallbackCoversAMissingAttributeButNotAMalformedOne) {
    const XmlNode node = ParseXml("<a n='x' yes='-1' no='False'/>");
    EXPECT_EQ(node.GetInt("missing", 7), 7);
    EXPECT_THROW(node.GetInt("missing"), EXmlError);
    EXPECT_THROW(node.GetInt("n", 7), EXmlError);
    EXPECT_TRUE(node.GetBool("yes"));
    EXPECT_FALSE(node.GetBool("no"));
}

TEST(SettingsStore, KeepsTypedValuesUnderKeysOfAnyCase) {
    const test::TempFolder folder;
    const Path file = folder / "new/settings.xml";
    for (const SettingValue& value : {SettingValue(u" 日\0本"s), SettingValue(-5), SettingValue(Bytes{0, 255})}) {
        SettingsStore(file).Write(u"\\Software\\A", u"Name", value);
        EXPECT_EQ(SettingsStore(file).Read(u"software\\a\\", u"NAME"), value);
    }
    EXPECT_FALSE(SettingsStore(file).KeyExists(u"Software\\B"));
}

TEST(SettingsStore, DamageReadsAsDefaultsAndHealsOnWriting) {
    const test::TempFolder folder;
    for (const char* damaged :
         {"<settings><key na", "<settings><key name='A'><value name='n' type='integer'>x</value></key></settings>"}) {
        SettingsStore store(folder.Write("settings.xml", damaged));
        EXPECT_EQ(store.Read(u"A", u"n"), std::nullopt);
        store.Write(u"A", u"n", 1);
        EXPECT_EQ(store.Read(u"A", u"n"), SettingValue(1));
    }
}

TEST(SettingsStore, KeepsADamagedFileAsideAndSaysSoOnce) {
    const test::TempFolder folder;
    std::vector<std::string> warnings;
    const ScopedWarningHandler collect([&](const std::string& message) { warnings.push_back(message); });
    for (const char* damaged : {"<settings><key name='A'>", "<other/>"}) {
        SettingsStore store(folder.Write("settings.xml", damaged));
        store.Write(u"A", u"n", 1);
        store.Write(u"A", u"m", 2);
        EXPECT_EQ(store.Read(u"A", u"n"), SettingValue(1));
    }
    EXPECT_EQ(folder.Read("settings.damaged.xml"), "<settings><key name='A'>");
    EXPECT_EQ(folder.Read("settings.damaged-2.xml"), "<other/>");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("settings.damaged.xml"), std::string::npos) << warnings[0];
}

TEST(SettingsStore, NeverWritesOverAFileThatItCannotRead) {
    const test::TempFolder folder;
    const Path file = folder.Write("settings.xml", "<settings><key name='A'/></settings>");
    ::chmod(file.c_str(), 0200);
    // The superuser reads anything, so the store is used by someone else.
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(::chown(folder.Root().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (as_root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        SettingsStore store(file);
        const bool reads_as_empty = !store.KeyExists(u"A");
        try {
            store.Write(u"B", u"n", 1);
        } catch (const EStreamError&) {
            ::_exit(reads_as_empty ? 0 : 3);
        }
        ::_exit(1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(folder.Read("settings.xml"), "<settings><key name='A'/></settings>");
}

TEST(SettingsStore, APipeInPlaceOfTheFileIsNeverWaitedFor) {
    const test::TempFolder folder;
    const Path file = folder / "settings.xml";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    SettingsStore store(file);
    EXPECT_EQ(store.Read(u"A", u"n"), std::nullopt);
    EXPECT_FALSE(store.KeyExists(u"A"));
    EXPECT_THROW(store.Write(u"A", u"n", 1), EFCreateError);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
}

}  // namespace
}  // namespace reelpost
