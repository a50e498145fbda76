#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "unicode/text/mem_ini_file.h"
#include "unicode/text/uni_registry.h"

namespace reelpost::unicode {
namespace {

using namespace std::literals;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr std::string_view kFile =
    "lost=1\n[ UITEXT ]\r\n  Öffnen file = 開く 😀  \n ;x=1\n#y=2\nempty=\na=b=c\n=x\n[abc\n"
    "[S]\nk=1\nonly=first\n[s]\nk=0\nK=2\n";

class IniFile : public testing::Test {
protected:
    TUniMemIniFile Load(std::string_view content) {
        return TUniMemIniFile(folder.Write("言語.ini", content).u16string());
    }

    test::TempFolder folder;
    TUniStringList list;
};

TEST_F(IniFile, ReadsTheSameInFourEncodingsAndSavesUtf16) {
    const std::pair<std::string, std::string> encodings[] = {
        {"", "UTF-8"}, {"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};
    for (const auto& [mark, encoding] : encodings) {
        SCOPED_TRACE(encoding);
        TUniMemIniFile ini = Load(mark + test::OutputOf({"iconv", "-f", "UTF-8", "-t", encoding}, kFile));
        EXPECT_EQ(ini.ReadString(u"uitext", u"öffnen FILE", u"?"), u"開く 😀");
        EXPECT_EQ(ini.ReadString(u"uitext", u"empty", u"?"), u"");
        EXPECT_EQ(ini.ReadString(u"uitext", u"a", u"?"), u"b=c");
        EXPECT_EQ(ini.ReadString(u"uitext", u"", u"?"), u"x");
        EXPECT_EQ(ini.ReadString(u"S", u"k", u"?"), u"2");
        EXPECT_EQ(ini.ReadString(u"S", u"only", u"?"), u"?");

        ini.WriteString(u"New", u"k", u" v ");
        ini.UpdateFile();
        const std::string saved = folder.Read("言語.ini");
        EXPECT_EQ(test::OutputOf({"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, saved),
                  "\uFEFF[UITEXT]\r\nÖffnen file=開く 😀\r\n#y=2\r\nempty=\r\na=b=c\r\n=x\r\n[abc\r\n\r\n"
                  "[S]\r\nk=1\r\nonly=first\r\n\r\n[s]\r\nk=0\r\nK=2\r\n\r\n[New]\r\nk= v \r\n\r\n");
    }
}

TEST_F(IniFile, EditsTheLastOfEqualNames) {
    TUniMemIniFile ini = Load(kFile);
    ini.ReadSection(u"UITEXT", list);
    EXPECT_EQ(list.GetTextStr(), u"Öffnen file\r\n#y\r\nempty\r\na\r\n\r\n\r\n");
    ini.DeleteKey(u"S", u"k");
    ini.WriteString(u"S", u"K", u"3");
    ini.ReadSectionValues(u"S", list);
    EXPECT_EQ(list.GetTextStr(), u"K=3\r\n");
    ini.EraseSection(u"S");
    EXPECT_EQ(ini.ReadString(u"S", u"only", u"?"), u"first");
    ini.ReadSections(list);
    EXPECT_EQ(list.GetTextStr(), u"UITEXT\r\nS\r\n");
    ini.ReadSection(u"none", list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(IniFile, SurvivesABadByteAndAMissingFile) {
    EXPECT_EQ(Load("\xEF\xBB\xBF[s]\na=\xFF\nb=kept").ReadString(u"s", u"b", u""), u"kept");
    TUniMemIniFile missing((folder / "no/such.ini").u16string());
    EXPECT_EQ(missing.ReadInteger(u"s", u"a", 7), 7);
    EXPECT_THROW(missing.UpdateFile(), EFCreateError);
}

TEST_F(IniFile, AZeroHidesNoLineAndAPipeIsNeverWaitedFor) {
    EXPECT_EQ(Load("[s]\na=1\0\nb=2\0"sv).ReadString(u"s", u"b", u""), u"2");
    EXPECT_EQ(Load("\xFF\xFE[\0s\0]\0\n\0\0\0a\0=\0\0\0x\0"sv).ReadString(u"s", u"a", u""), u"x");
    const Path pipe = folder / "pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THAT([&] { TUniMemIniFile file(pipe.u16string()); },
                ThrowsMessage<EFOpenError>(testing::HasSubstr("not a regular file")));
}

TEST_F(IniFile, HoldsTypedValues) {
    using namespace std::chrono;
    TUniMemIniFile ini = Load("[s]\nc=0x1F\np=$1F\nbad=1F\nday=2023-02-29\nlate=24:00\nshort=9:05");
    EXPECT_EQ(ini.ReadInteger(u"s", u"c", 0), 31);
    EXPECT_EQ(ini.ReadInteger(u"s", u"p", 0), 31);
    EXPECT_EQ(ini.ReadInteger(u"s", u"bad", -1), -1);
    EXPECT_TRUE(ini.ReadBool(u"s", u"c", false));
    EXPECT_EQ(ini.ReadFloat(u"s", u"bad", 0.5), 0.5);
    EXPECT_EQ(ini.ReadDate(u"s", u"day", 2000y / 1 / 1), 2000y / 1 / 1);
    EXPECT_EQ(ini.ReadTime(u"s", u"late", 1s), 1s);
    EXPECT_EQ(ini.ReadTime(u"s", u"short", 1s), 9h + 5min);

    const DateTime moment = local_days(1969y / 7 / 20) + 20h + 17min + 40s;
    ini.WriteDateTime(u"t", u"moment", moment);
    ini.WriteDate(u"t", u"date", 2024y / 2 / 29);
    ini.WriteFloat(u"t", u"float", -1.25);
    ini.WriteBool(u"t", u"bool", true);
    ini.ReadSectionValues(u"t", list);
    EXPECT_EQ(list.GetTextStr(), u"moment=1969-07-20 20:17:40\r\ndate=2024-02-29\r\nfloat=-1.25\r\nbool=1\r\n");
    EXPECT_EQ(ini.ReadDateTime(u"t", u"moment", {}), moment);
    EXPECT_EQ(ini.ReadDateTime(u"t", u"date", {}), local_days(2024y / 2 / 29));
}

TEST_F(IniFile, ReadsBytesIntoTheMiddleOfAStream) {
    TUniMemIniFile ini = Load("[s]\nb=4a4B4");
    TMemoryStream stream;
    stream.WriteText("abcde");
    stream.SetPosition(1);
    EXPECT_EQ(ini.ReadBinaryStream(u"s", u"b", stream), 2);
    EXPECT_EQ(AsText(stream.Data()), "aJKde");
    ini.WriteBinaryStream(u"s", u"b", stream);
    EXPECT_EQ(ini.ReadString(u"s", u"b", u""), u"4A4B6465");
    EXPECT_EQ(stream.Position(), 1);
}

TEST(HashedStringList, FollowsItsSettings) {
    TUniHashedStringList list;
    list.SetTextStr(u"Key:1\nkey=2");
    EXPECT_EQ(list.IndexOfName(u"KEY"), 1);
    list.NameValueSeparator = u':';
    EXPECT_EQ(list.IndexOfName(u"KEY"), 0);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName(u"KEY"), -1);
}

TEST(Registry, KeepsTypedValuesUnderTheOpenKey) {
    const test::TempFolder folder;
    const SettingsStore store(folder / "settings.xml");
    TUniRegistry writer(store), reader(store);
    EXPECT_THAT([&] { writer.WriteString(u"Language", u"x"); },
                ThrowsMessage<ERegistryException>(StrEq("Failed to set data for 'Language'")));
    EXPECT_FALSE(writer.OpenKey(u"\\Software", false));
    ASSERT_TRUE(writer.OpenKey(u"\\Software", true) && writer.OpenKey(u"Tessavine", true));
    writer.WriteString(u"Language", u"日本語\0xx"sv);
    writer.WriteBool(u"ShowDialog", true);

    EXPECT_EQ(reader.ReadString(u"Language"), u"");
    ASSERT_TRUE(reader.OpenKey(u"\\software\\tessavine", false));
    EXPECT_EQ(reader.ReadString(u"Language"), u"日本語");
    EXPECT_EQ(reader.ReadString(u"Missing"), u"");
    EXPECT_TRUE(reader.ReadBool(u"ShowDialog"));
    EXPECT_THAT([&] { reader.ReadString(u"ShowDialog"); },
                ThrowsMessage<ERegistryException>(StrEq("Invalid data type for 'ShowDialog'")));
    EXPECT_THAT([&] { reader.ReadBool(u"Missing"); },
                ThrowsMessage<ERegistryException>(StrEq("Failed to get data for 'Missing'")));
    EXPECT_FALSE(TUniRegistry(SettingsStore(folder / "settings.xml/below")).OpenKey(u"\\Software", true));
}

}  // namespace
}  // namespace reelpost::unicode
