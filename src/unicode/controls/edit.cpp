#include "unicode/controls/edit.h"

namespace reelpost::unicode {

int GetWideSelStart(const QLineEdit& edit) {
    return edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
}

TUniEdit::TUniEdit(QWidget* parent) : Control(parent) {
    // Qt would silently cut a text at 32,767 characters.
    setMaxLength(INT_MAX);
    connect(this, &QLineEdit::textChanged, this, [this] { Fire(OnChange); });
}

void TUniEdit::SetPasswordChar(QChar character) {
    password_char_ = character;
    // Qt looks the character up only when a style sheet comes or goes.
    setStyleSheet({});
    if (!character.isNull())
        setStyleSheet(QString("QLineEdit { lineedit-password-character: %1 }").arg(int{character.unicode()}));
    setEchoMode(character.isNull() ? Normal : Password);
}

}  // namespace reelpost::unicode
