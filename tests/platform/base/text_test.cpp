#include "platform/base/text.h"

#include <gtest/gtest.h>

#include "platform/base/code_page.h"
#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/base/rounding.h"

namespace reelpost {
namespace {

TEST(Text, ConvertsEveryPlaneAndReplacesWhatIsInvalid) {
    EXPECT_EQ(ToUtf8(u"aé日😀"), "aé日😀");
    EXPECT_EQ(ToUtf16("aé日😀"), u"aé日😀");
    EXPECT_EQ(ToUtf16("a\xC0\xAF"
                      "b\xE6\x97"),
              u"a\uFFFD\uFFFDb\uFFFD");
    EXPECT_EQ(ToUtf8(std::u16string{0xD800, 'a'}), "\uFFFDa");
}

TEST(Text, ComparesWithoutCaseButWithAccents) {
    EXPECT_TRUE(SameText(u"ÄpfelΩ", u"äPFELω"));
    EXPECT_EQ(Collate(u"Äpfel", u"äpfel"), 0);
    EXPECT_NE(Collate(u"Äpfel", u"Apfel"), 0);
    EXPECT_LT(Collate(u"äpfel", u"Birne"), 0);
}

TEST(CodePage, Windows1252KeepsAllBytesAndOthersComeFromIcu) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(EncodeCodePage(DecodeCodePage(all, kWindows1252), kWindows1252), all);
    EXPECT_EQ(DecodeCodePage("\x80\x9F", kWindows1252), u"€Ÿ");
    EXPECT_EQ(DecodeCodePage("\x93\xFA\x96\x7B", 932), u"日本");
    EXPECT_EQ(EncodeCodePage(u"Я日", 1251), "\xDF?");
    EXPECT_THROW(DecodeCodePage("a", 12345), EConvertError);
}

TEST(NumberText, ReadsIntegers) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {" -12", -12},      {"+7", 7}, {"$ff", 255}, {"0xFFFFFFFF", -1}, {"-2147483648", INT32_MIN},
        {"2147483648", {}}, {"", {}},  {"1 ", {}},   {"1.0", {}},        {"--1", {}},
        {"$", {}}};
    for (const auto& [text, value] : cases) EXPECT_EQ(TryStrToInt(text), value) << text;
}

TEST(NumberText, WritesFloatsThatReadBack) {
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"}, {100000, "100000"}, {1e20, "1E20"}, {-1.5e-7, "-1.5E-7"}, {-INFINITY, "-INF"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FloatToStr(value), text);
        EXPECT_EQ(StrToFloat(FloatToExactStr(value)), value);
    }
    EXPECT_EQ(FloatToFixedStr(-0.001, 2), "0.00");
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

TEST(Rounding, HalvesGoToEvenButMulDivRoundsThemOutward) {
    EXPECT_EQ((std::array{Round(0.5), Round(1.5), Round(-2.5), Round(1e30), Round(NAN)}),
              (std::array{0, 2, -2, INT32_MAX, 0}));
    EXPECT_EQ(
        (std::array{MulDiv(5, 1, 2), MulDiv(-5, 1, 2), MulDiv(5, 1, -2), MulDiv(1, 1, 0), MulDiv(1 << 30, 8, 16)}),
        (std::array{3, -3, -3, -1, 1 << 29}));
}

}  // namespace
}  // namespace reelpost
