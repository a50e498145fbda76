#pragma once

#include "unicode/controls/form.h"

class Ui_FormBackground;

namespace reelpost::app {

/// Options for a movie's background. No command shows it yet.
class TFormBackground : public unicode::TUniForm {
public:
    explicit TFormBackground(QWidget* owner = nullptr);
    ~TFormBackground() override;

private:
    void LoadTexts();
    void EnableControls();

    std::unique_ptr<Ui_FormBackground> ui_;
};

}  // namespace reelpost::app
