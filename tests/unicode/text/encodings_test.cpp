#include "unicode/text/encodings.h"

#include <gtest/gtest.h>

#include "support/command.h"
#include "unicode/text/errors.h"
#include "unicode/text/languages.h"
#include "unicode/text/resource_string.h"

namespace reelpost::unicode {
namespace {

using namespace std::literals;

std::string Iconv(const std::string& from, const std::string& to, std::string_view bytes) {
    return test::OutputOf({"iconv", "-f", from, "-t", to}, bytes);
}

TEST(Encodings, AgreeWithIconvBothWays) {
    std::u16string everything = u"Grüße + 日本語-x 😀~\\+é+ a😀b \t\r\n";
    for (char16_t unit = 1; unit < 0x900; ++unit) everything += {unit, unit % 3 ? u'x' : u'-'};
    everything += u"😀";
    const struct {
        int code_page;
        const char* name;
        std::u16string text;
    } cases[] = {{kUtf7CodePage, "UTF-7", everything},
                 {kUtf8CodePage, "UTF-8", everything},
                 {DefaultAnsiCodePage, "UTF-8", everything},
                 {1251, "CP1251", u"Ёлка"},
                 {932, "CP932", u"日本語"}};
    for (const auto& [code_page, name, text] : cases) {
        const std::string utf16(AsText(EncodeUtf16(text)));
        EXPECT_EQ(Iconv(name, "UTF-16LE", WideToAnsi(text, code_page)), utf16) << name;
        EXPECT_EQ(AnsiToWide(Iconv("UTF-16LE", name, utf16), code_page), text) << name;
    }
    EXPECT_EQ(AnsiToWide("abc", 4242), u"");
    EXPECT_EQ(WideToAnsi(u"abc", 4242), "");
}

TEST(Utf7, ClosesARunOnlyWhereItMust) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"a+b", "a+-b"},   {u"~", "+AH4"},     {u"日本語", "+ZeVnLIqe"},           {u"xéy", "x+AOk-y"},
        {u"xé.", "x+AOk."}, {u"é+", "+AOkAKw"}, {u"Hi Mom -☺-!", "Hi Mom -+Jjo--!"}};
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(EncodeUtf7(text), bytes);
        EXPECT_EQ(DecodeUtf7(bytes), text);
    }
    EXPECT_EQ(DecodeUtf7("+AOkA-~"), u"é~");
    for (const char* bad : {"+", "+AG-", "+.", "a\xFF", "+AOl", "+AOk\xE9"}) {
        EXPECT_THROW(DecodeUtf7(bad), EUniGeneralError) << bad;
    }
}

TEST(Utf8, ReadsSurrogatesAndRejectsTheRest) {
    EXPECT_EQ(DecodeUtf8("a\xED\xA0\xBD\xED\xB8\x80!"), u"a😀!");
    EXPECT_EQ(EncodeUtf8(u"\xD83D!"), "\xED\xA0\xBD!");
    for (const char* bad : {"abc\xC3", "a\xC0\xAF", "\xC0\x80", "\x80\x80", "\xE0\x80\xAF", "\xF4\x90\x80\x80"}) {
        EXPECT_EQ(DecodeUtf8(bad), u"") << bad;
    }
    EXPECT_EQ(AnsiToWide("a\xFFz\xED\xA0\xBD\xED\xB8\x80"), u"a\uFFFDz😀");
}

TEST(Utf16, SwappingStopsAtZero) {
    std::u16string units{0x4100, 0x4200, 0, 0x4300};
    SwapWideByteOrder(units);
    EXPECT_EQ(units, (std::u16string{u'A', u'B', 0, 0x4300}));
}

TEST(Languages, HaveTheirCodePages) {
    const std::pair<uint32_t, int> cases[] = {{0x10407, 1252}, {0x0419, 1251}, {0x081A, 1250},         {0x0C1A, 1251},
                                              {0x0804, 936},   {0x0404, 950},  {0x0439, kUtf8CodePage}};
    for (const auto& [locale, code_page] : cases) EXPECT_EQ(CodePageOfLocale(locale), code_page) << locale;
    EXPECT_EQ(KeyToWideChar(0xC6, 1251), u'Ж');
    EXPECT_EQ(KeyToWideChar(0x263A, 1251), u'☺');
    EXPECT_EQ(KeyToWideChar(0x93, 932), 0x93);
}

TEST(ResourceStrings, ComeFromBlocksOrFromBytes) {
    const Resource block[] = {{"STRING2", AsBytes("\1\0x\0\0\0\2\0O\0K\0"sv)}};
    const ResourceTable module{block};
    const auto load = [](const TResStringRec& record) { return LoadWideResString(&record); };
    EXPECT_EQ(load(NumberedString{module, 18}), u"OK");
    EXPECT_EQ(load(NumberedString{module, 19}), u"");
    EXPECT_EQ(load(NumberedString{module, 2}), u"");
    EXPECT_EQ(load("\xEF\xBB\xBFé"), u"é");
    EXPECT_EQ(load("\xEF\xBB\xBF"), u"\uFEFF");
}

}  // namespace
}  // namespace reelpost::unicode
