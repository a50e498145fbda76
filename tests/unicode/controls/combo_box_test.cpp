#include "unicode/controls/combo_box.h"

#include "form_fixture.h"
#include "unicode/controls/glyph_buttons.h"

namespace reelpost::unicode {
namespace {

class ComboBox : public FormFixture {
protected:
    void Show(TComboBoxStyle style) {
        box.SetStyle(style);
        for (const char16_t* item : {u"Alpha", u"Beta", u"Bear", u"Echo", u"Ёлка"}) box.Items().Add(item);
        box.OnClick = Logs("click");
        box.OnSelect = Logs("select");
        Activate(form);
    }

    TUniComboBox& box = Add<TUniComboBox>();
};

TEST_F(ComboBox, TypeAheadStartsAfreshAfterAPause) {
    Show(csDropDownList);
    EXPECT_EQ(box.ItemIndex(), -1);
    Type("b", 5000);
    Type("e", 6249);
    EXPECT_EQ(box.Text(), u"Beta");
    EXPECT_THAT(TakeLog(), ElementsAre("click", "select"));
    Type("a", 6300);
    EXPECT_EQ(box.Text(), u"Bear");
    Type("e", 7550);
    EXPECT_EQ(box.Text(), u"Echo");
    Press(Qt::Key_Backspace);
    Type("ё", 7600);
    EXPECT_EQ(box.Text(), u"Ёлка");
}

TEST_F(ComboBox, CompletionKeepsTheTypedCaseAndWorksOnlyAtTheEnd) {
    Show(csDropDown);
    Type("BE");
    EXPECT_EQ(box.Text(), u"BEta");
    EXPECT_EQ(box.SelText(), u"ta");
    EXPECT_EQ(box.ItemIndex(), 1);
    box.SetText(u"lp");
    box.SetSelStart(0);
    Type("a");
    EXPECT_EQ(box.Text(), u"alp");
}

TEST_F(ComboBox, KeyPressEventChangesOrSwallowsCharacters) {
    Show(csDropDown);
    box.OnKeyPress = [](char16_t& character) { character = character == u'x' ? 0 : character + 1; };
    Type("1x2");
    EXPECT_EQ(box.Text(), u"23");
}

TEST_F(ComboBox, ReturnInTheOpenListOnlyClosesIt) {
    auto& ok = Add<TUniBitBtn>();
    ok.SetKind(bkOK);
    ok.OnClick = Logs("ok");
    box.AutoDropDown = true;
    Show(csDropDown);
    Type("bex");
    ASSERT_TRUE(box.DroppedDown());
    log.clear();
    Press(Qt::Key_Return);
    EXPECT_FALSE(box.DroppedDown());
    EXPECT_EQ(box.Text(), u"bex");
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(ComboBox, ChangesFromCodeKeepTheTextAndFireNothing) {
    Show(csDropDown);
    box.OnChange = Logs("change");
    box.SetItemIndex(2);
    box.Items().Insert(0, u"First");
    EXPECT_EQ(box.ItemIndex(), 3);
    EXPECT_EQ(box.Items().IndexOf(u"BEAR"), 3);
    box.Items().Clear();
    EXPECT_EQ(box.Text(), u"Bear");
    EXPECT_THROW(box.Items().Insert(4, u"Far"), EOutOfResources);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(ComboBox, SimpleStyleShowsItsListBelowTheEdit) {
    Show(csSimple);
    auto& list = *box.findChild<QListView*>({}, Qt::FindDirectChildrenOnly);
    ClickOn(*list.viewport(), list.visualRect(list.model()->index(2, 0)).center());
    EXPECT_EQ(box.Text(), u"Bear");
    EXPECT_THAT(log, ElementsAre("click", "select"));
    box.SetText(u"");
    Type("e");
    EXPECT_EQ(list.currentIndex().row(), 3);
    Press(Qt::Key_F4);
    EXPECT_FALSE(box.DroppedDown());
}

}  // namespace
}  // namespace reelpost::unicode
