#include "form_fixture.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "unicode/controls/edit.h"
#include "unicode/controls/rich_edit.h"
#include "unicode/controls/rtf.h"

namespace reelpost::unicode {
namespace {

using testing::HasSubstr;
using Memo = FormFixture;

TEST_F(Memo, EqualTextFiresNoChange) {
    auto& edit = Add<TUniEdit>(u"aé漢😀b");
    auto& memo = Add<TUniMemo>(u"a\u00A0\r\nb");
    edit.OnChange = memo.OnChange = Logs("change");
    edit.SetText(u"aé漢😀b");
    memo.Lines().SetTextStr(u"a\u00A0\nb");
    EXPECT_THAT(log, IsEmpty());
    memo.SetText(u"other");
    EXPECT_THAT(log, ElementsAre("change"));
    edit.SetSelStart(3);
    edit.SetSelLength(2);
    EXPECT_EQ(edit.SelText(), u"😀");
}

TEST_F(Memo, LinesAreLive) {
    auto& memo = Add<TUniMemo>();
    Activate(form);
    Type("one");
    Press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(memo.Lines().GetCount(), 1);
    memo.Lines().Insert(2, u"lost");
    Type("二");
    memo.Lines().Add(u"three");
    memo.Lines().Insert(0, u"zero");
    memo.Lines().Put(1, u"1");
    EXPECT_EQ(memo.Text(), u"zero\r\n1\r\n二\r\nthree");
    memo.Lines().Delete(1);
    EXPECT_EQ(memo.Lines().Get(1), u"二");
}

TEST_F(Memo, PositionsCountABreakAsTwo) {
    auto& editor = Add<TUniRichEdit>(u"a\r\nb\r\n\r\nc");
    for (const auto& [set, read] : {std::pair{3, 3}, {2, 1}, {6, 6}, {8, 8}, {99, 9}, {-1, 0}}) {
        editor.SetSelStart(set);
        EXPECT_EQ(editor.SelStart(), read);
    }
    editor.OnSelectionChange = Logs("selection");
    editor.SetSelLength(4);
    EXPECT_EQ(editor.SelText(), u"a\r\nb");
    EXPECT_THAT(log, ElementsAre("selection"));
}

TEST_F(Memo, WithoutWantReturnsOnlyControlReturnBreaksTheLine) {
    auto& editor = Add<TUniRichEdit>();
    editor.WantReturns = false;
    Activate(form);
    for (auto modifier : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) Press(Qt::Key_Return, modifier);
    EXPECT_EQ(editor.Text(), u"\r\n");
}

TEST_F(Memo, RichLinesAreFilledSilently) {
    auto& editor = Add<TUniRichEdit>();
    editor.OnChange = Logs("change");
    editor.Lines().SetTextStr(u"a\nb");
    editor.OnChange = nullptr;
    editor.OnSelectionChange = Logs("selection");
    editor.Lines().AddStrings(Add<TUniMemo>(u"c\r\nd").Lines());
    EXPECT_EQ(editor.Lines().GetTextStr(), u"a\r\nb\r\nc\r\nd\r\n");
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(Memo, SavedRichTextIsReadByAnotherProgramAndByUs) {
    auto& editor = Add<TUniRichEdit>(u"plain {\\}\r\n\r\nloud 漢😀");
    editor.SetSelStart(13);
    editor.SetSelLength(4);
    editor.SetSelStyle(fsBold, true);
    editor.SetSelColor(clRed);
    editor.SetSelName(u"Liberation Serif");
    editor.SetSelSize(20);
    editor.SetParagraphAlignment(taCenter);
    TempFolder folder;
    const std::string file = folder / "text.rtf";
    editor.Lines().SaveToFile(ToUtf16(file));
    const std::string html = OutputOf({"unrtf", "--html", file});
    for (const char* part : {"plain {\\}", "<b>loud", "#ff0000", "Liberation Serif", "<center>", "&#28450;"})
        EXPECT_THAT(html, HasSubstr(part));

    auto& copy = Add<TUniRichEdit>();
    copy.Lines().LoadFromFile(ToUtf16(file));
    EXPECT_EQ(copy.Text(), editor.Text());
    copy.SetSelStart(13);
    copy.SetSelLength(4);
    EXPECT_EQ(copy.SelAttributes(), editor.SelAttributes());
    EXPECT_EQ(copy.ParagraphAlignment(), taCenter);
}

TEST_F(Memo, ReadsTheRichTextOfOtherWriters) {
    auto& editor = Add<TUniRichEdit>();
    for (const auto& [rtf, text] : std::initializer_list<std::pair<std::string, std::u16string>>{
             {R"({\rtf1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset128 B;}}\'e9{\f1\'82\'a0}\'e9})", u"éあé"},
             {R"({\rtf1{\*\generator x;}{\pict\bin2 }}}it\rquote s\uc2\u12354??!})", u"it’sあ!"},
             {R"({\rtf1 cut\par off{\b\')", u"cut\r\noff?"},
             {"no markup", u"no markup"}}) {
        ReadRtf(rtf, *editor.document());
        EXPECT_EQ(editor.Text(), text) << rtf;
    }
    EXPECT_THROW(ReadRtf("{\\rtf1" + std::string(5000, '{'), *editor.document()), EReadError);
    EXPECT_EQ(editor.Text(), u"no markup");
}

TEST_F(Memo, Prints) {
    TempFolder folder;
    Add<TUniRichEdit>(u"Grüße").Print(u"Letter", folder / "out.pdf");
    EXPECT_THAT(OutputOf({"pdftotext", folder / "out.pdf", "-"}), HasSubstr("Grüße"));
    EXPECT_THROW(Add<TUniRichEdit>(u"x").Print(u"Letter", folder / "missing/out.pdf"), Exception);
}

}  // namespace
}  // namespace reelpost::unicode
