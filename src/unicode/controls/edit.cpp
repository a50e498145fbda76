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
    setStyleSheet(character.isNull()
                      ? QString()
                      : QString("QLineEdit { lineedit-password-character: %1 }").arg(int{character.unicode()}));
    setEchoMode(character.isNull() ? Normal : Password);
}

}  // namespace reelpost::unicode
