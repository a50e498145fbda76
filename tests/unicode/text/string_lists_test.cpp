#include <gmock/gmock.h>

#include "platform/base/form_stream.h"
#include "platform/base/memory_stream.h"
#include "support/temp_folder.h"
#include "unicode/text/sorted_strings.h"
#include "unicode/text/uni_string_list.h"

namespace reelpost::unicode {
namespace {

using namespace std::literals;
using testing::StrEq;
using testing::ThrowsMessage;

/// The strings, each followed by "|".
std::string Joined(const BasicStrings<char16_t>& list) {
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) text += ToUtf8(list.Get(i)) + "|";
    return text;
}

template <typename List>
std::string Loaded(std::string_view bytes) {
    List list;
    ViewStream stream(AsBytes(bytes));
    list.LoadFromStream(stream);
    return Joined(list);
}

template <typename List>
std::string FromForm(std::string_view bytes) {
    List list;
    ViewStream stream(AsBytes(bytes));
    TReader(stream).ReadProperties(list);
    return Joined(list);
}

std::string ToForm(TPersistent& list, const TPersistent* ancestor = nullptr) {
    TMemoryStream stream;
    TWriter writer(stream);
    writer.Ancestor = ancestor;
    writer.WriteProperties(list);
    return std::string(AsText(stream.Data()));
}

template <typename List>
class EitherList : public testing::Test {
protected:
    List list;
};
using Lists = testing::Types<TUniStringList, TWideStringList>;
TYPED_TEST_SUITE(EitherList, Lists);

TYPED_TEST(EitherList, KeepsObjectsWithTheirStrings) {
    auto& list = this->list;
    int object = 0;
    list.SetTextStr(u"b\r\nc\r\rd\n");
    list.InsertObject(0, u"é", &object);
    list.Move(0, 2);
    list.Exchange(2, 4);
    EXPECT_EQ(Joined(list), "b|c|d||é|");
    EXPECT_EQ(list.IndexOfObject(&object), 4);
    EXPECT_EQ(list.IndexOf(u"É"), 4);
    EXPECT_EQ(list.IndexOf(u"e"), -1);
    EXPECT_EQ(list.GetCapacity(), 8);
    list.Assign(list);
    EXPECT_THAT([&] { list.Exchange(0, 5); }, ThrowsMessage<EStringListError>(StrEq("List index out of bounds (5)")));
    EXPECT_THROW(list.Move(0, 5), EStringListError);
    EXPECT_THROW(list.SetCapacity(2), EStringListError);
    EXPECT_EQ(Joined(list), "b|c|d||é|");
}

TYPED_TEST(EitherList, StaysSorted) {
    auto& list = this->list;
    list.SetTextStr(u"z\nb\nÄ\nb\nb");
    list.SetSorted(true);
    EXPECT_EQ(list.Add(u"C"), 4);
    EXPECT_EQ(list.Add(u"B"), 1);
    EXPECT_EQ(Joined(list), "Ä|b|b|b|C|z|");
    list.Duplicates = dupError;
    EXPECT_THAT([&] { list.Add(u"c"); },
                ThrowsMessage<EStringListError>(StrEq("String list does not allow duplicates")));
    list.Duplicates = dupAccept;
    EXPECT_EQ(list.Add(u"B"), 1);
    EXPECT_THAT([&] { list.Insert(0, u"x"); },
                ThrowsMessage<EStringListError>(StrEq("Operation not allowed on sorted list")));
    EXPECT_THROW(list.Move(0, 1), EStringListError);
    EXPECT_EQ(Joined(list), "Ä|B|b|b|b|C|z|");
}

TYPED_TEST(EitherList, SavesUtf16WithAMark) {
    const test::TempFolder folder;
    this->list.Add(u"x");
    this->list.SaveToFile((folder / "日本.txt").u16string());
    EXPECT_EQ(folder.Read("日本.txt"), "\xFF\xFEx\0\r\0\n\0"sv);
    this->list.Clear();
    this->list.LoadFromFile((folder / "日本.txt").u16string());
    EXPECT_EQ(Joined(this->list), "x|");
    EXPECT_EQ(Loaded<TypeParam>("\xFE\xFF\0A\0B\0"sv), "AB|");
    EXPECT_THROW(this->list.LoadFromFile((folder / "none").u16string()), EFOpenError);
    EXPECT_THROW(this->list.SaveToFile((folder / "no/folder").u16string()), EFCreateError);
}

TYPED_TEST(EitherList, AnnouncesChanges) {
    auto& list = this->list;
    std::string events;
    list.OnChanging = [&](auto&) { events += '<'; };
    list.OnChange = [&](auto&) { events += '>'; };
    list.Clear();
    list.Add(u"a");
    events += ' ';
    list.SetTextStr(u"b\nc");
    EXPECT_EQ(events, (std::is_same_v<TypeParam, TUniStringList> ? "<> >" : "<> <>"));
}

TEST(StringLists, TheFamiliesDiffer) {
    TUniStringList uni;
    TWideStringList sorted;
    uni.SetTextStr(u"a\u2028b\r\n\u2028c\0d"sv);
    sorted.SetTextStr(u"a\u2028b");
    EXPECT_EQ(Joined(uni), "a|b|c|");
    sorted.Assign(uni.AnsiStrings());
    EXPECT_EQ(Joined(sorted), "a\u2028b|a|b|c|");
    EXPECT_EQ(Loaded<TUniStringList>("AB"), "AB|");
    EXPECT_EQ(Loaded<TWideStringList>("AB"), "\u4241|");
    EXPECT_EQ(Loaded<TWideStringList>("A"), "");
    EXPECT_EQ(Loaded<TUniStringList>("\xEF\xBB\xBFone\xFF\ntwo"), "one\uFFFD|two|");
}

TEST(WideStringList, SortsByItsLocale) {
    TWideStringList list;
    list.SetLocaleId(0x0407);
    list.SetSorted(true);
    list.SetTextStr(u"z\nä\nb");
    EXPECT_EQ(Joined(list), "ä|b|z|");
    list.SetLocaleId(0x041D);
    EXPECT_EQ(Joined(list), "b|z|ä|");
}

TEST(UniStringList, FindsNames) {
    TUniStringList list;
    list.SetTextStr(u"key\nKeys=2\nKey=1\n=x");
    EXPECT_EQ(list.IndexOfName(u"key"), 2);
    EXPECT_EQ(list.IndexOfName(u""), 3);
    list.SetSorted(true);
    EXPECT_EQ(list.Get(list.IndexOfName(u"key")), u"Key=1");
    EXPECT_EQ(list.IndexOfName(u"zz"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName(u"key"), -1);
}

TEST(UniStringList, SortsAnOrganPipeWithFewComparisons) {
    constexpr int kCount = 20000;
    TUniStringList list;
    for (int i = 0; i < kCount; ++i) list.Add(std::u16string(1, 1 + std::min(i, kCount - i)));
    int comparisons = 0;
    list.CustomSort([&](TUniStringList& l, int a, int b) { return ++comparisons, l.Get(a).compare(l.Get(b)); });
    for (int i = 1; i < kCount; ++i) ASSERT_LE(list.Get(i - 1), list.Get(i));
    EXPECT_LT(comparisons, 100 * kCount);
}

TEST(UniStringList, ShowsAnAnsiFace) {
    TUniStringList list, copy;
    TAnsiStringsForWideStringsAdapter cyrillic(list, 1251);
    cyrillic.Add("\xC6");
    EXPECT_EQ(list.AnsiStrings().Get(0), "Ж");
    list.SetAnsiStrings(cyrillic);
    list.AnsiStrings().NameValueSeparator = ':';
    copy.Add(u"gone");
    copy.Assign(list.AnsiStrings());
    EXPECT_EQ(Joined(copy), "Ж|");
    EXPECT_EQ(copy.NameValueSeparator, u':');

    TMemoryStream stream;
    list.AnsiStrings().SaveToStreamEx(stream, 866);
    EXPECT_EQ(AsText(stream.Data()), "\x86\r\n");
    stream.SetPosition(0);
    copy.AnsiStrings().LoadFromStreamEx(stream, 1252);
    list.AnsiStrings().Assign(copy);
    EXPECT_EQ(Joined(list), "†|");
}

TEST(FormEntries, AreWrittenOnlyWhenTheyDifferFromTheAncestor) {
    TUniStringList list, ancestor;
    EXPECT_EQ(ToForm(list), "\0"sv);
    ancestor.Add(u"a");
    EXPECT_EQ(ToForm(list, &ancestor), "\7Strings\1\0\0"sv);
    list.Add(u"a");
    EXPECT_EQ(ToForm(list, &ancestor), "\0"sv);
    list.Add(u"日");
    EXPECT_EQ(ToForm(list), "\7Strings\1\6\1a\x12\1\0\0\0\xE5\x65\0\0"sv);

    TWideStringList sorted;
    sorted.Add(u"A");
    EXPECT_EQ(ToForm(sorted), "\13WideStrings\6\0140041000D000A\0"sv);
    EXPECT_EQ(FromForm<TWideStringList>("\13WideStrings\6\01265e5004100\0"sv), "日A|");
}

TEST(FormEntries, OfOlderFormsStillLoad) {
    EXPECT_EQ(FromForm<TUniStringList>("\13WideStrings\6\4a\r\nb\0"sv), "a|b|");
    EXPECT_EQ(FromForm<TUniStringList>("\14WideStringsW\1\6\2é\6\1\xFF\0\0"sv), "é||");
    EXPECT_EQ(FromForm<TUniStringList>("\7Strings\1\6\1a\0\14WideStringsW\1\6\1b\0\20WideStrings_UTF7\1\6\1+\0\0"sv),
              "a|");
    EXPECT_THROW(FromForm<TUniStringList>("\7Strings\2\1\0"sv), EReadError);
}

}  // namespace
}  // namespace reelpost::unicode
