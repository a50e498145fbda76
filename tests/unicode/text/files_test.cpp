#include <gmock/gmock.h>

#include "platform/base/text.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "unicode/text/file_names.h"
#include "unicode/text/file_search.h"
#include "unicode/text/system_errors.h"
#include "unicode/text/uni_file_stream.h"

namespace reelpost::unicode {
namespace {

TEST(FileNames, SplitAtSlashesOnly) {
    EXPECT_EQ(WideExtractFileExt(u"/dir.x/file"), u"");
    EXPECT_EQ(WideExtractFileExt(u"a.tar.gz"), u".gz");
    EXPECT_EQ(WideChangeFileExt(u"/dir.x/file", u".txt"), u"/dir.x/file.txt");
    EXPECT_EQ(WideChangeFileExt(u"a.tar.gz", u""), u"a.tar");
    EXPECT_EQ(WideExtractFilePath(u"/a/b:c\\d"), u"/a/");
    EXPECT_EQ(WideExtractFileName(u"/a/b:c\\d"), u"b:c\\d");
    EXPECT_EQ(WideExpandFileName(u"/a/./b/../c/"), u"/a/c/");
    EXPECT_EQ(WideExpandFileName(u"x/.."), std::filesystem::current_path().u16string());
}

class Files : public testing::Test {
protected:
    std::u16string Name(const Path& name) const { return (folder / name).u16string(); }

    std::string Found(const Path& pattern, int attributes) const {
        std::string names;
        TWideSearchRec search;
        for (int error = WideFindFirst(Name(pattern), attributes, search); error == 0; error = WideFindNext(search)) {
            names += ToUtf8(search.Name) + " ";
        }
        return names;
    }

    test::TempFolder folder;
};

TEST_F(Files, AreFoundByPatternAndAttributes) {
    for (const char* name : {"Étude.INI", "b.ini", "plain", ".hidden.ini", "sub.ini/x", "😀"}) folder.Write(name, "");
    EXPECT_EQ(Found("*.ini", 0), "b.ini Étude.INI ");
    EXPECT_EQ(Found("*.*", faDirectory), ". .. b.ini plain sub.ini Étude.INI 😀 ");
    EXPECT_EQ(Found("*d*n*", faHidden), ".hidden.ini Étude.INI ");
    EXPECT_EQ(Found("é?ude.*", 0), "Étude.INI ");
    EXPECT_EQ(Found("?", 0), "😀 ");

    TWideSearchRec search;
    EXPECT_EQ(WideFindFirst(Name("none/*"), faAnyFile, search), ENOENT);
    EXPECT_EQ(WideFindFirst(Name("sub.ini"), 0, search), kNoMoreFiles);
    EXPECT_TRUE(WideFileExists(Name("b.*")));
    EXPECT_FALSE(WideFileExists(Name("sub.ini")));
    EXPECT_FALSE(WideFileExists(u""));
    EXPECT_TRUE(WideDirectoryExists(Name("sub.ini")));
    EXPECT_FALSE(WideDirectoryExists(Name("plain")));
}

TEST_F(Files, TellTheirSizeAndLocalTime) {
    test::OutputOf({"touch", "-d", "2001-02-03 04:05:06", folder.Write("a", "12345")});
    std::filesystem::permissions(folder / "a", std::filesystem::perms::owner_read);
    TWideSearchRec search;
    ASSERT_EQ(WideFindFirst(Name("A"), 0, search), 0);
    EXPECT_EQ(search.Size, 5);
    EXPECT_EQ(search.Time, 0x2A4320A3);
    EXPECT_EQ(search.Attr, faArchive | faReadOnly);
}

TEST_F(Files, AreSharedAsTheirModesSay) {
    const std::u16string name = folder.Write("a", "kept").u16string();
    {
        const TUniFileStream reader(name, kOpenRead | kShareDenyWrite);
        EXPECT_NO_THROW(TUniFileStream(name, kOpenRead | kShareDenyWrite));
        EXPECT_THROW(TUniFileStream(name, kOpenWrite | kShareDenyNone), EFOpenError);
        EXPECT_THROW(TUniFileStream(name, kOpenRead | kShareExclusive), EFOpenError);
        EXPECT_THROW(TUniFileStream(name, kCreate), EFCreateError);
    }
    {
        const TUniFileStream writer(name, kOpenWrite | kShareDenyNone);
        EXPECT_NO_THROW(TUniFileStream(name, kOpenReadWrite | kShareDenyNone));
        EXPECT_THROW(TUniFileStream(name, kOpenRead | kShareDenyWrite), EFOpenError);
    }
    EXPECT_EQ(folder.Read("a"), "kept");
    TUniFileStream(name, kCreate).WriteText("x");
    EXPECT_EQ(folder.Read("a"), "x");
}

TEST_F(Files, ReportTheFullNameAndTheReason) {
    const std::string message = "Cannot open file \"" + (folder / "b").string() + "\". No such file or directory";
    EXPECT_THAT([&] { TUniFileStream(Name("a/../b"), kOpenRead); },
                testing::ThrowsMessage<EFOpenError>(testing::StrEq(message)));
    EXPECT_EQ(WideSysErrorMessage(12345678), u"Unspecified error (12345678) from system.");
}

}  // namespace
}  // namespace reelpost::unicode
