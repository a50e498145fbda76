#include "unicode/controls/buttons.h"

#include "unicode/controls/form.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

TUniButton::TUniButton(QWidget* parent) : Control(parent) {
    connect(this, &QPushButton::clicked, this, [this] { Guarded([&] { Click(); }); });
}

void TUniButton::Click() {
    auto* form = qobject_cast<TUniForm*>(window());
    if (form != nullptr && ModalResult != mrNone) form->SetModalResult(ModalResult);
    Control::Click();
}

void TUniButton::ShowCaption(const std::u16string& caption) { setText(QtCaption(caption)); }

bool TUniButton::DialogChar() {
    click();
    return true;
}

TUniCheckBox::TUniCheckBox(QWidget* parent) : Control(parent) {
    connect(this, &QCheckBox::stateChanged, this, [this] { Guarded([&] { Click(); }); });
}

void TUniCheckBox::ShowCaption(const std::u16string& caption) { setText(QtCaption(caption)); }

bool TUniCheckBox::DialogChar() {
    setFocus(Qt::ShortcutFocusReason);
    click();
    return true;
}

TUniRadioButton::TUniRadioButton(QWidget* parent) : Control(parent) {
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) Guarded([&] { Click(); });
    });
}

void TUniRadioButton::ShowCaption(const std::u16string& caption) { setText(QtCaption(caption)); }

bool TUniRadioButton::DialogChar() {
    setFocus(Qt::ShortcutFocusReason);
    setChecked(true);
    return true;
}

}  // namespace reelpost::unicode
