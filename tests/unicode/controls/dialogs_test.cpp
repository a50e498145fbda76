#include "unicode/controls/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>

#include "form_fixture.h"
#include "platform/base/text.h"
#include "support/temp_folder.h"

namespace reelpost::unicode {
namespace {

class FileDialog : public testing::Test {
protected:
    FileDialog() {
        for (const char* name : {"絵.PNG", "b.png", "secret.png", "c.txt"}) folder.Write(name, "x");
        dialog.SetInitialDir(PathOf(""));
        dialog.Filter = u"Pictures (*.png,*.gif)|*.png;*.gif|All|*.*";
    }

    std::u16string PathOf(const char* name) const { return ToUtf16((folder / name).string()); }

    static void Enter(const QString& name) {
        Type(name);
        if (QWidget* completions = QApplication::activePopupWidget()) completions->hide();
        Press(Qt::Key_Return);
    }

    TempFolder folder;
    TUniOpenDialog dialog;
};

TEST_F(FileDialog, ListsWhatTheFilterAndTheEventLetThrough) {
    EXPECT_EQ(dialog.InitialDir(), ToUtf16(folder.Root().string()));
    dialog.FilterIndex = 0;
    dialog.Options = {ofAllowMultiSelect};
    dialog.OnIncludeItem = [](const std::u16string& path, bool& include) { include = !path.ends_with(u"secret.png"); };
    WhenModal([](QWidget& window) {
        auto& files = *window.findChild<QListView*>("listView");
        EXPECT_TRUE(Eventually([&] { return files.model()->rowCount(files.rootIndex()) == 2; }));
        EXPECT_EQ(window.findChild<QComboBox*>("fileTypeCombo")->currentText(), "Pictures (*.png,*.gif)");
        ClickOn(*window.findChild<QCheckBox*>(), {8, 8});
        window.findChild<QWidget*>("fileNameEdit")->setFocus();
        Enter("\"b.png\" \"絵.PNG\"");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files().GetTextStr(), PathOf("b.png") + u"\r\n" + PathOf("絵.PNG") + u"\r\n");
    EXPECT_EQ(dialog.FileName, PathOf("b.png"));
    EXPECT_EQ(dialog.FilterIndex, 1);
    EXPECT_TRUE(dialog.Options.Has(ofReadOnly));
}

TEST_F(FileDialog, AddsTheDefaultExtensionAndReportsTheFilter) {
    dialog.DefaultExt = u"gif";
    dialog.FilterIndex = 2;
    WhenModal([](QWidget&) { Enter("new"); });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, PathOf("new.gif"));
    EXPECT_EQ(dialog.FilterIndex, 2);
    EXPECT_FALSE(dialog.Options.Has(ofExtensionDifferent));
}

TEST_F(FileDialog, RefusalKeepsItOpenAndCancellingChangesNothing) {
    std::u16string offered;
    dialog.FileName = u"earlier";
    dialog.OnCanClose = [&](bool& can_close) {
        offered = dialog.FileName;
        can_close = false;
    };
    WhenModal([](QWidget& window) {
        Press(Qt::Key_A, Qt::ControlModifier);
        Enter("b.png");
        EXPECT_TRUE(window.isVisible());
        window.close();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(offered, PathOf("b.png"));
    EXPECT_EQ(dialog.FileName, u"earlier");
    EXPECT_EQ(dialog.Files().GetCount(), 0);
}

}  // namespace
}  // namespace reelpost::unicode
