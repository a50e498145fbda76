#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "support/temp_folder.h"
#include "unicode/text/uni_file_stream.h"
#include "unicode/text/uni_string_list.h"

namespace reelpost::unicode {
namespace {

TEST(SavingAList, GoesWhereTheNameLeadsAndRespectsWhoeverHoldsTheFile) {
    const test::TempFolder folder;
    folder.Write("x/y/keep", "");
    std::filesystem::create_directory_symlink(folder / "x/y", folder / "link");
    const std::u16string name = ToUtf16((folder / "link/../a.txt").string());
    TUniStringList list;
    list.SaveToFile(name);
    EXPECT_TRUE(std::filesystem::exists(folder / "x/a.txt"));

    const TUniFileStream holder(name, kCreate);
    EXPECT_THROW(list.SaveToFile(name), EFCreateError);
}

TEST(AnsiFace, ReordersWithoutNarrowing) {
    TUniStringList list;
    list.SetTextStr(u"日本\nb\nc");
    TAnsiStringsForWideStringsAdapter cyrillic(list, 1251);
    cyrillic.Move(0, 1);
    cyrillic.Exchange(1, 2);
    EXPECT_EQ(list.Get(2), u"日本");
}

}  // namespace
}  // namespace reelpost::unicode
