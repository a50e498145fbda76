#include <gmock/gmock.h>

#include "unicode/text/component_helper.h"
#include "unicode/text/errors.h"
#include "unicode/text/string_edits.h"
#include "unicode/text/synced_string.h"

namespace reelpost::unicode {
namespace {

using namespace std::literals;
using testing::ElementsAre;

TEST(StringEdits, Replace) {
    EXPECT_EQ(WideStringReplace(u"aÄbäc", u"ä", u"-", {rfIgnoreCase}), u"a-bäc");
    EXPECT_EQ(WideStringReplace(u"aÄbäcä", u"ä", u"ää", {rfReplaceAll}), u"aÄbääcää");
    EXPECT_EQ(WideStringReplace(u"cat concat cats (cat)", u"cat", u"dog", {rfReplaceAll}, true),
              u"dog concat cats (dog)");
    EXPECT_EQ(WideStringReplace(u"concat CAT cat", u"cat", u"dog", {rfIgnoreCase}, true), u"concat dog cat");
    EXPECT_EQ(WideStringReplace(u"same", u"", u"x", {rfReplaceAll}), u"same");
}

TEST(StringEdits, LineBreaksAndTokens) {
    EXPECT_EQ(WideAdjustLineBreaks(u"a\rb\n\rc\r\nd\u2028"), u"a\r\nb\r\n\r\nc\r\nd\r\n");
    EXPECT_EQ(WideAdjustLineBreaks(u"a\r\nb\r", LineBreakStyle::kLf), u"a\nb\n");
    EXPECT_THAT(SplitAtDelimiter(u"dir\0a\0\0x"sv, 0), ElementsAre(u"dir", u"a"));
    EXPECT_THAT(SplitAtDelimiter(u"a,b\0c,d"sv, u','), ElementsAre(u"a", u"b"));
    EXPECT_THAT(SplitAtDelimiter(u"a,,b", u','), ElementsAre(u"a"));
}

TEST(SyncedString, ChangesTheNarrowValueEvenWhenItLooksTheSame) {
    std::u16string wide = u"stale";
    std::string ansi = "é";
    std::vector<std::string> calls;
    const auto set = [&](const std::u16string& value) {
        SetSyncedWideString(value, wide, ansi, [&](const std::string& text) { calls.push_back(ansi = text); });
    };
    set(u"é");
    set(u"\xD800");
    set(u"\xD801");
    EXPECT_THAT(calls, ElementsAre("\uFFFD", "", "\uFFFD"));
    EXPECT_EQ(SyncedWideString(wide, ansi), u"\xD801");
}

TEST(ComponentHelper, GoesWithItsComponentOrItsList) {
    TComponent lasting;
    ComponentHelperList list;
    const TWideComponentHelper& helper = TWideComponentHelper::CreateHelper(lasting, list);
    {
        TComponent brief;
        TWideComponentHelper::CreateHelper(brief, list);
        EXPECT_EQ(&FindWideComponentHelper(list, brief)->Component(), &brief);
    }
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(FindWideComponentHelper(list, lasting), &helper);
    EXPECT_THROW(lasting.AddComponent<TWideComponentHelper>(), EUniInternalError);
}

}  // namespace
}  // namespace reelpost::unicode
