#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gui/message_box.h"
#include "unicode/controls/control.h"

namespace reelpost::unicode {

class TUniButton : public Control<QPushButton> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES
    Q_PROPERTY(bool Cancel MEMBER Cancel)

public:
    explicit TUniButton(QWidget* parent = nullptr);
    /// Gives the form the modal result before `OnClick`, which may take it back.
    void Click() override;

    TModalResult ModalResult = mrNone;
    /// Escape clicks it.
    bool Cancel = false;

protected:
    void ShowCaption(const std::u16string& caption) override;
    bool DialogChar() override;
};

/// `OnClick` fires whenever the state changes, also from code.
class TUniCheckBox : public Control<QCheckBox> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    explicit TUniCheckBox(QWidget* parent = nullptr);

protected:
    void ShowCaption(const std::u16string& caption) override;
    bool DialogChar() override;
};

/// `OnClick` fires whenever it becomes the checked one, also from code.
class TUniRadioButton : public Control<QRadioButton> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    explicit TUniRadioButton(QWidget* parent = nullptr);

protected:
    void ShowCaption(const std::u16string& caption) override;
    bool DialogChar() override;
};

}  // namespace reelpost::unicode
