#include "unicode/controls/memo.h"

#include <QKeyEvent>
#include <QTextBlock>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::unicode {

namespace {

/// Qt's own plain text would turn no-break spaces into blanks.
std::u16string TextOf(const QTextDocument& document) {
    return ToWide(document.toRawText().replace(QChar::ParagraphSeparator, "\r\n"));
}

}  // namespace

int TUniMemoStrings::GetCount() const {
    return memo_.document()->blockCount() - memo_.document()->lastBlock().text().isEmpty();
}

std::u16string TUniMemoStrings::Get(int index) const {
    return ToWide(memo_.document()->findBlockByNumber(index).text());
}

void TUniMemoStrings::Put(int index, std::u16string_view text) {
    const QTextBlock line = memo_.document()->findBlockByNumber(index);
    if (!line.isValid()) return;
    QTextCursor cursor(line);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(ToQString(text));
}

void TUniMemoStrings::Insert(int index, std::u16string_view text) {
    const QTextDocument& document = *memo_.document();
    if (const QTextBlock line = document.findBlockByNumber(index); line.isValid())
        return QTextCursor(line).insertText(ToQString(text) + "\n");
    if (index != document.blockCount() || document.lastBlock().text().isEmpty()) return;
    QTextCursor cursor(document.lastBlock());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n" + ToQString(text));
}

void TUniMemoStrings::Delete(int index) {
    const QTextBlock line = memo_.document()->findBlockByNumber(index);
    if (!line.isValid()) return;
    QTextCursor cursor(line);
    cursor.movePosition(line.next().isValid() ? QTextCursor::NextBlock : QTextCursor::EndOfBlock,
                        QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TUniMemoStrings::Clear() { memo_.SetText({}); }
std::u16string TUniMemoStrings::GetTextStr() const { return memo_.Text(); }

void TUniMemoStrings::SetTextStr(std::u16string_view text) {
    memo_.SetText(ToWide(ToQString(text).replace("\r\n", "\n").replace('\r', '\n').replace('\n', "\r\n")));
}

void TUniMemoStrings::SetUpdateState(bool updating) { memo_.setUpdatesEnabled(!updating); }

TUniMemo::TUniMemo(QWidget* parent) : Control(parent), lines_(std::make_unique<TUniMemoStrings>(*this)) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
    connect(this, &QTextEdit::textChanged, this, [this] { Fire(OnChange); });
}

std::u16string TUniMemo::Caption() const { return TextOf(*document()); }

void TUniMemo::ShowCaption(const std::u16string& text) { setPlainText(ToQString(text)); }

int TUniMemo::ToCrLfPos(int position) const { return position + document()->findBlock(position).blockNumber(); }

int TUniMemo::FromCrLfPos(int position) const {
    QTextBlock line = document()->begin();
    while (line.next().isValid() && position >= line.next().position() + line.blockNumber() + 1) line = line.next();
    return std::clamp(position - line.blockNumber(), line.position(), line.position() + line.length() - 1);
}

void TUniMemo::Select(int start, int end) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(FromCrLfPos(start));
    cursor.setPosition(FromCrLfPos(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TUniMemo::keyPressEvent(QKeyEvent* event) {
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || isReadOnly())
        return Control::keyPressEvent(event);
    if (!WantReturns && (event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return event->ignore();
    // There is one kind of break only; with Shift, Qt would insert another.
    insertPlainText("\n");
    ensureCursorVisible();
}

}  // namespace reelpost::unicode
