#pragma once

#include <QLineEdit>

#include "unicode/controls/control.h"

namespace reelpost::unicode {

/// A line edit's selection, in UTF-16 units. Without a selection it starts at the caret.
int GetWideSelStart(const QLineEdit& edit);

class TUniEdit : public Control<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ CaptionProperty WRITE SetCaptionProperty)
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)
    Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_CLASSINFO("PasswordCharDefault", "0")

public:
    explicit TUniEdit(QWidget* parent = nullptr);

    std::u16string Caption() const override { return text().toStdU16String(); }
    std::u16string Text() const { return Caption(); }
    void SetText(std::u16string_view text) { SetCaption(text); }

    int SelStart() const { return GetWideSelStart(*this); }
    /// Also ends the selection.
    void SetSelStart(int start) { setCursorPosition(start); }
    int SelLength() const { return selectionLength(); }
    void SetSelLength(int length) { setSelection(SelStart(), length); }
    std::u16string SelText() const { return Text().substr(SelStart(), SelLength()); }

    /// Shown in the place of each character; 0 for none.
    QChar PasswordChar() const { return password_char_; }
    void SetPasswordChar(QChar character);

    /// Fired for every change of the text, also from code.
    std::function<void()> OnChange;

protected:
    void ShowCaption(const std::u16string& text) override { setText(QString::fromStdU16String(text)); }

private:
    QChar password_char_;
};

}  // namespace reelpost::unicode
