#pragma once

#include <QTextEdit>

#include "unicode/controls/control.h"
#include "unicode/text/uni_strings.h"

namespace reelpost::unicode {

class TUniMemo;

/// A memo's text as a live list of lines. A final empty line does not count.
class TUniMemoStrings : public TUniStrings {
public:
    explicit TUniMemoStrings(TUniMemo& memo) : memo_(memo) {}

    int GetCount() const override;
    std::u16string Get(int index) const override;
    void Put(int index, std::u16string_view text) override;
    void Insert(int index, std::u16string_view text) override;
    void Delete(int index) override;
    void Clear() override;
    std::u16string GetTextStr() const override;
    void SetTextStr(std::u16string_view text) override;

protected:
    void SetUpdateState(bool updating) override;

private:
    TUniMemo& memo_;
};

/// Several lines of plain text. A line break is CR LF, and counts as two in every position.
class TUniMemo : public Control<QTextEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

public:
    explicit TUniMemo(QWidget* parent = nullptr);

    std::u16string Caption() const override;
    std::u16string Text() const { return Caption(); }
    void SetText(std::u16string_view text) { SetCaption(text); }
    TUniStrings& Lines() { return *lines_; }
    void SetLines(const TUniStrings& lines) { lines_->Assign(lines); }

    int SelStart() const { return ToCrLfPos(textCursor().selectionStart()); }
    /// Also ends the selection.
    void SetSelStart(int start) { Select(start, start); }
    int SelLength() const { return ToCrLfPos(textCursor().selectionEnd()) - SelStart(); }
    void SetSelLength(int length) { Select(SelStart(), SelStart() + length); }
    std::u16string SelText() const { return Text().substr(SelStart(), SelLength()); }

    void SetWordWrap(bool wrap) { setLineWrapMode(wrap ? WidgetWidth : NoWrap); }

    /// Without it only Ctrl+Return breaks the line, and Return goes to the form.
    bool WantReturns = true;
    /// Fired for every change of the text, also from code.
    std::function<void()> OnChange;

protected:
    void ShowCaption(const std::u16string& text) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Between the document's positions, where a break is one character, and the caller's.
    int ToCrLfPos(int position) const;
    int FromCrLfPos(int position) const;

    std::unique_ptr<TUniMemoStrings> lines_;

private:
    void Select(int start, int end);
};

}  // namespace reelpost::unicode
