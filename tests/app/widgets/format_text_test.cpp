#include "app/widgets/color_button.h"
#include "app/widgets/font_combos.h"
#include "app/widgets/format_text_form.h"
#include "platform/base/text.h"
#include "support/user_input.h"
#include "unicode/controls/rich_edit.h"

namespace reelpost::app {
namespace {

using namespace test;

std::string Font(const std::string& text, bool bold = false, int size = 18, int color = 0, std::string face = "Arial") {
    return "<font name=\"" + face + "\" size=\"" + std::to_string(size) + "\" color=\"" + std::to_string(color) +
           "\" bold=\"" + (bold ? "True" : "False") + "\" italic=\"False\">" + text + "</font>";
}

std::string ItemText(const std::vector<std::string>& lines) {
    std::string xml = "<itemtext>";
    for (const std::string& line : lines) xml += line.empty() ? "<line/>" : "<line>" + line + "</line>";
    return xml + "</itemtext>";
}

class FormatText : public testing::Test {
protected:
    std::string Xml() { return ToUtf8(form.GetXml().value()); }

    TFormAddFormatText form;
    unicode::TUniRichEdit& editor = *form.findChild<unicode::TUniRichEdit*>();
};

TEST_F(FormatText, RoundTripsEmptyLinesBlankRunsAndLateBold) {
    const std::string first =
        Font("a &lt; 漢", false, 11, 255, "Not Installed") + Font("  ", false, 7) + Font("\u00A0b");
    const std::string third = Font("x") + Font("bold", true) + Font("y");
    for (const std::string& xml : {ItemText({first, "", third}), ItemText({"", third, ""})}) {
        form.LoadXml(ToUtf16(xml));
        EXPECT_EQ(Xml(), xml);
    }
    form.LoadXml(ToUtf16(ItemText({Font("a") + Font("b")})));
    EXPECT_EQ(Xml(), ItemText({Font("ab")}));
}

TEST_F(FormatText, AnythingElseLeavesTheEditorEmpty) {
    for (const char16_t* xml : {u"", u"<itemtext><line>", u"<other><line><font>a</font></line></other>"}) {
        editor.SetText(u"earlier");
        form.LoadXml(xml);
        EXPECT_EQ(editor.Text(), u"");
    }
}

TEST_F(FormatText, ToolsActOnTheSelectionAndFollowTheCaret) {
    form.LoadXml(u"");
    Activate(form);
    Type("gone");
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Delete);
    Type("abc");
    Press(Qt::Key_Left);
    Press(Qt::Key_Left, Qt::ShiftModifier);
    auto& bold = *form.findChild<unicode::TUniSpeedButton*>("BtnBold");
    ClickOn(bold);
    form.findChild<TColorButton*>("ColorFont")->SetSelectedColor(clBlue);
    auto& size = *form.findChild<unicode::TUniComboBox*>("CmbFontSize");
    size.setFocus(Qt::TabFocusReason);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("25");
    EXPECT_EQ(Xml(), ItemText({Font("a") + Font("b", true, 25, 0xFF0000) + Font("c")}));

    editor.setFocus();
    Press(Qt::Key_End);
    EXPECT_FALSE(bold.Down());
    EXPECT_EQ(size.Text(), u"18");
    ClickOn(bold);
    Type("d");
    // Without a selection the default changes, and with it all text that has no weight of its own.
    EXPECT_EQ(Xml(), ItemText({Font("a", true) + Font("b", true, 25, 0xFF0000) + Font("cd", true)}));
}

TEST(FontCombos, NamesDriveSizesAndSurviveFiltering) {
    TFontNamesCombo names;
    TFontSizesCombo sizes;
    int changes = 0;
    EXPECT_EQ(names.findText("[", Qt::MatchContains), -1);
    names.FontSizesCombo = &sizes;
    names.OnChange = [&] { ++changes; };
    names.SetFontName(u"liberation mono");
    EXPECT_EQ(sizes.Items().GetCount(), 16);
    names.SetOptions({foTrueTypeOnly, foFixedPitchOnly});
    EXPECT_EQ(names.FontName(), u"Liberation Mono");
    EXPECT_EQ(changes, 1);
    names.SetFontName(u"Liberation Serif");
    EXPECT_EQ(names.ItemIndex(), -1);
}

}  // namespace
}  // namespace reelpost::app
