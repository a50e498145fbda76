#pragma once

#include "unicode/controls/form.h"

class Ui_FormFlashCheck;

namespace reelpost::app {

/// Explains that the preview cannot work on this machine.
class TFormFlashCheck : public unicode::TUniForm {
public:
    explicit TFormFlashCheck(QWidget* owner = nullptr);
    ~TFormFlashCheck() override;

private:
    std::unique_ptr<Ui_FormFlashCheck> ui_;
};

}  // namespace reelpost::app
