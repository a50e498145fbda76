#pragma once

#include "unicode/controls/form.h"

class Ui_FormInputText;

namespace reelpost::app {

/// Asks for a text of several lines.
class TFormInputText : public unicode::TUniForm {
public:
    explicit TFormInputText(QWidget* owner = nullptr);
    ~TFormInputText() override;

    /// Shown when the dialog opens, and kept in step with what the user types.
    std::u16string Text;

private:
    std::unique_ptr<Ui_FormInputText> ui_;
};

}  // namespace reelpost::app
