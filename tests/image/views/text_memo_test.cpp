#include <gmock/gmock.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "image/views/text_editors.h"
#include "image/views/vector_view.h"
#include "platform/base/code_page.h"
#include "platform/graphics/bitmap.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

namespace mf = memo_format;

/// A memo of one format, laid out once on a white bitmap.
struct LaidOut {
    explicit LaidOut(std::string text, int width = 200, int height = 100, uint8_t alignment = 0)
        : bitmap(width + 20, height + 20, pf24bit) {
        memo.Alignment = alignment;
        memo.SetBuffers(std::move(text), {}, {});
        memo.Init();
        Paint(width, height);
    }

    void Paint(int width, int height) {
        TCanvas& canvas = bitmap.Canvas();
        canvas.Brush = {.Color = clWhite, .Style = bsSolid};
        canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        TRasterCanvas smooth(canvas, false, true);
        memo.PaintTo(smooth, 0, 0, width, height);
    }

    TBitmap bitmap;
    TRasterTextMemo memo;
};

TEST(TextMemo, AnEmptyTextDrawsTheBoxAndPutsTheCaretInsideIt) {
    LaidOut shown("");
    EXPECT_EQ(shown.memo.CaretRect().Left, 1);
    EXPECT_EQ(shown.memo.CaretRect().Top, 1);
    EXPECT_EQ(shown.bitmap.Canvas().Pixel(0, 50), clBlack);
    EXPECT_EQ(shown.bitmap.Canvas().Pixel(50, 50), clWhite);
    EXPECT_EQ(shown.bitmap.Canvas().Pixel(210, 50), clWhite);
}

TEST(TextMemo, WrapsAtSpacesAndAlignsEachLine) {
    const std::string text = "one two three four five six seven eight nine ten";
    LaidOut left(text, 120), right(text, 120, 100, 1), centred(text, 120, 100, 2), justified(text, 120, 100, 3);
    const TRasterTextMemo& m = left.memo;
    // Every line starts at the inner left edge and every later line lower down.
    std::vector<int> starts;
    for (int i = 0; i < m.Length(); ++i)
        if (i == 0 || m.CharY(i) != m.CharY(i - 1)) starts.push_back(i);
    ASSERT_GT(starts.size(), 2u);
    for (size_t s = 1; s < starts.size(); ++s) {
        EXPECT_EQ(text[starts[s] - 1], ' ');
        EXPECT_EQ(m.CharX(starts[s]), 1);
    }
    // A right-aligned line ends short of the inner edge by the left offset, as stored memos expect.
    const int last_of_first = starts[1] - 2;
    const TRasterTextMemo& r = right.memo;
    EXPECT_GT(r.CharX(0), 1);
    EXPECT_GT(centred.memo.CharX(0), 1);
    EXPECT_LT(centred.memo.CharX(0), r.CharX(0));
    // Justified lines are spread towards the inner width; the paragraph's last line keeps its spacing.
    EXPECT_GT(justified.memo.CharX(last_of_first), m.CharX(last_of_first));
    EXPECT_EQ(justified.memo.CharX(starts.back() + 1), m.CharX(starts.back() + 1));
}

TEST(TextMemo, MeasuresGlyphsOfTwoHundredFiftySixPixelsAndMoreInFull) {
    // A byte could not hold these widths, and the characters would pile onto each other.
    LaidOut shown("", 2000, 600);
    shown.memo.Font.Height = -300;
    shown.memo.SetBuffers("WW", {}, {});
    shown.memo.Init();
    shown.Paint(2000, 600);
    EXPECT_GE(shown.memo.CharX(1) - shown.memo.CharX(0), 256);
}

TEST(TextMemo, MovesTheCaretByWordsAndLines) {
    LaidOut shown("alpha beta gamma");
    TRasterTextMemo& m = shown.memo;
    m.SetCaret(0);
    m.WordRight();
    EXPECT_EQ(m.Caret(), 5);
    m.SetCaret(11);
    m.WordRight();
    // Ctrl+Right never reaches the end of the text.
    EXPECT_EQ(m.Caret(), 15);
    m.WordLeft();
    EXPECT_EQ(m.Caret(), 11);
    LaidOut lines("first line\nsecond\nthird line here");
    TRasterTextMemo& l = lines.memo;
    l.SetCaret(3);
    lines.Paint(200, 100);
    l.LineUp();
    EXPECT_EQ(l.Caret(), 3);
    l.LineDown();
    // Onto the character of the next line nearest the caret's column.
    EXPECT_EQ(l.CharY(l.Caret()), l.CharY(11));
    EXPECT_GT(l.Caret(), 11);
    lines.Paint(200, 100);
    l.LineEnd();
    EXPECT_EQ(l.Caret(), 17);
    lines.Paint(200, 100);
    l.LineHome();
    EXPECT_EQ(l.Caret(), 11);
}

TEST(TextMemo, ADoubleClickOnAWordsFirstLetterSelectsThatWord) {
    for (const int at : {6, 8}) {
        SCOPED_TRACE(at);
        LaidOut shown("hello world  again");
        shown.memo.SetCaret(at);
        shown.memo.SelectWordAtCaret();
        EXPECT_EQ(shown.memo.SelStart(), 6);
        EXPECT_EQ(shown.memo.SelEnd(), 11);
    }
}

TEST(TextMemo, EditsKeepEachCharactersFormatCounted) {
    LaidOut shown("abcdef");
    TRasterTextMemo& m = shown.memo;
    m.SetSelection(1, 3);
    m.ToggleStyle(fsBold);
    m.SetSelection(2, 5);
    // The first selected character is bold, so every selected one loses bold, whatever it had.
    m.ToggleStyle(fsBold);
    m.SetSelection(1, 2);
    m.GrowFont();
    ASSERT_EQ(m.Formats().size(), 3u);
    std::vector<int> counts(m.Formats().size());
    for (int32_t index : m.Indexes()) ++counts[index];
    for (size_t r = 0; r < counts.size(); ++r) EXPECT_EQ(mf::UseCount(m.Formats()[r]), counts[r]) << r;
    EXPECT_TRUE(mf::Style(m.Formats()[m.Indexes()[1]]).Has(fsBold));
    EXPECT_EQ(mf::Height(m.Formats()[m.Indexes()[1]]), -14);
    EXPECT_FALSE(mf::Style(m.Formats()[m.Indexes()[2]]).Has(fsBold));
    m.SetSelection(0, 6);
    m.DeleteSelection();
    m.RemoveUnusedFormats();
    EXPECT_EQ(m.Length(), 0);
    EXPECT_TRUE(m.Formats().empty());
}

TEST(TextMemo, FontSizesStepAwayFromZeroWithoutReachingIt) {
    const struct {
        int32_t from;
        bool grow;
        int32_t to;
    } cases[] = {{-1, false, 1}, {1, true, 2}, {-1, true, -2}, {2, false, 1}, {-12, false, -11}};
    for (const auto& c : cases) {
        LaidOut shown("x");
        shown.memo.Font.Height = c.from;
        shown.memo.SetBuffers("x", {}, {});
        shown.memo.Init();
        shown.memo.SetSelection(0, 1);
        c.grow ? shown.memo.GrowFont() : shown.memo.ShrinkFont();
        EXPECT_EQ(mf::Height(shown.memo.Formats()[shown.memo.Indexes()[0]]), c.to) << c.from;
    }
}

/// What another program reads from the clipboard, while this one goes on serving it.
QByteArray ReadClipboard(const QString& target) {
    const test::CommandResult xclip = test::RunCommandServing(
        {"xclip", "-selection", "clipboard", "-o", "-t", target.toStdString()}, [] { QTest::qWait(5); });
    return QByteArray::fromStdString(xclip.output);
}

TEST(TextMemoClipboard, CopiesTheFormatsBesideThePlainTextAndPastesThemBack) {
    TRasterTextControl control;
    control.SetBuffers("a\nb", {}, {});
    control.Init();
    control.SetSelection(0, 1);
    control.ToggleStyle(fsItalic);
    control.SetSelection(0, 3);
    ASSERT_TRUE(control.CopyToClipboard());
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), QByteArray("a\r\nb"));
    const QByteArray block = ReadClipboard(kTextMemoClipboardFormat);
    ASSERT_EQ(block.size(), 844);
    EXPECT_EQ(block.left(4), QByteArray("a\nb\0", 4));
    TMemoFormatRecord first, second;
    std::copy_n(block.begin() + 4, 280, first.begin());
    std::copy_n(block.begin() + 284, 280, second.begin());
    EXPECT_TRUE(mf::Style(first).Has(fsItalic));
    EXPECT_FALSE(mf::Style(second).Has(fsItalic));
    EXPECT_EQ(mf::Face(second), "Arial");

    TRasterTextControl pasted;
    pasted.SetBuffers("", {}, {});
    pasted.Init();
    pasted.PasteFromClipboard();
    EXPECT_EQ(pasted.Text(), "a\nb");
    EXPECT_TRUE(mf::Style(pasted.Formats()[pasted.Indexes()[0]]).Has(fsItalic));
    EXPECT_FALSE(mf::Style(pasted.Formats()[pasted.Indexes()[2]]).Has(fsItalic));

    // Plain text loses its carriage returns and keeps every other character.
    QGuiApplication::clipboard()->setText("x\r\ny\tz");
    TRasterTextControl plain;
    plain.SetBuffers("", {}, {});
    plain.Init();
    plain.PasteFromClipboard();
    EXPECT_EQ(plain.Text(), "x\ny\tz");
    // An empty selection leaves the clipboard as it was, and cutting it deletes nothing.
    plain.SetSelection(1, 1);
    plain.CutToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x\r\ny\tz");
    EXPECT_EQ(plain.Text(), "x\ny\tz");
}

TEST(TextMemoClipboard, AShortPrivateBlockPastesNothing) {
    auto* data = new QMimeData;
    data->setData(kTextMemoClipboardFormat, QByteArray("abc\0", 4));
    data->setText("fallback");
    QGuiApplication::clipboard()->setMimeData(data);
    TRasterTextControl control;
    control.SetBuffers("", {}, {});
    control.Init();
    control.PasteFromClipboard();
    EXPECT_EQ(control.Text(), "");
}

}  // namespace
}  // namespace reelpost::image

namespace reelpost::image {
namespace {

TEST(TextMemoKeys, TheCtrlShortcutsChangeTheSelectedCharacters) {
    QWidget window;
    auto* control = new TRasterTextControl(&window);
    control->setGeometry(0, 0, 200, 80);
    window.resize(200, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    control->SetBuffers("abc def", {}, {});
    control->Init();
    control->setFocus();
    int fonts_asked = 0;
    control->OnChooseFont = [&](TFont& font) {
        ++fonts_asked;
        font.Name = u"Courier";
        return true;
    };
    std::vector<int> seen;
    control->OnKeyDown = [&](TComponent*, int& key, TShiftState) { seen.push_back(key); };
    control->SetSelection(4, 7);
    QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(mf::Face(control->Formats()[control->Indexes()[5]]), "Courier");
    EXPECT_EQ(mf::Face(control->Formats()[control->Indexes()[0]]), "Arial");
    control->SetUniformFormat(true);
    QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fonts_asked, 1);
    control->SetUniformFormat(false);
    QTest::keyClick(control, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(mf::Alignment(control->Formats()[control->Indexes()[0]]), 2);
    // Enter keeps the selection; typing then replaces it.
    control->SetCaret(7);
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_EQ(control->Text(), "abc def\n");
    EXPECT_EQ(control->SelEnd(), 7);
    QTest::keyClicks(control, "Z");
    EXPECT_EQ(control->Text(), "abc Z\n");
    QTest::keyClick(control, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(control->SelStart(), 0);
    EXPECT_EQ(control->SelEnd(), 5);
    QTest::keyClick(control, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(control->Text(), "\n");
    EXPECT_THAT(seen, testing::Contains(int(Qt::Key_X)));
    // With Insert, typing replaces the character after the caret.
    control->SetCaret(0);
    QTest::keyClicks(control, "ab");
    control->SetCaret(0);
    QTest::keyClick(control, Qt::Key_Insert);
    QTest::keyClicks(control, "X");
    EXPECT_EQ(control->Text(), "Xb\n");
}

TEST(TextMemoKeys, BothEditorsKeepTheFocusOnTabAndTypeNoTab) {
    QWidget window;
    auto* memo = new TRasterTextControl(&window);
    memo->setGeometry(0, 0, 100, 40);
    auto* edit = new TRasterEdit(&window);
    edit->setGeometry(0, 50, 100, 20);
    auto* next = new QLineEdit(&window);
    next->setGeometry(0, 80, 100, 20);
    window.resize(100, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    memo->SetBuffers("ab", {}, {});
    memo->Init();
    for (QWidget* editor : {static_cast<QWidget*>(memo), static_cast<QWidget*>(edit)}) {
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 10000));
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(editor->hasFocus());
    }
    EXPECT_EQ(memo->Text(), "ab");
    EXPECT_EQ(edit->text(), "");
}

TEST(TextMemoKeys, AnAutosizedMemoGrowsToShowEveryLine) {
    QWidget window;
    auto* control = new TRasterTextControl(&window);
    control->setGeometry(0, 0, 120, 30);
    window.resize(120, 300);
    control->AutoSize = true;
    control->SetBuffers("one\ntwo\nthree\nfour\nfive", {}, {});
    control->Init();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->height() > 60; }, 10000)) << control->height();
    const int line = control->CharY(4) - control->CharY(0);
    EXPECT_GE(control->height(), control->CharY(19) + line - 1);
}

TEST(VectorViewText, TakesTheCodePageOfGreekAndRussianSystems) {
    EXPECT_EQ(CharSetForLanguage(QLocale::Greek), 161);
    EXPECT_EQ(CharSetForLanguage(QLocale::Russian), 204);
    EXPECT_EQ(CharSetForLanguage(QLocale::German), 1);
    EXPECT_EQ(DecodeCodePage("\xE1", CodePageForCharSet(161)), u"\u03B1");
    EXPECT_EQ(DecodeCodePage("\xE1", CodePageForCharSet(204)), u"\u0431");
    EXPECT_EQ(DecodeCodePage("\xE1", CodePageForCharSet(1)), u"\u00E1");
}

}  // namespace
}  // namespace reelpost::image
