#pragma once

#include "unicode/controls/form.h"

class Ui_FormWeblink;

namespace reelpost::app {

/// Options for what a click on a movie opens. No command shows it yet.
class TFormWeblink : public unicode::TUniForm {
public:
    explicit TFormWeblink(QWidget* owner = nullptr);
    ~TFormWeblink() override;

private:
    void EnableControls();

    std::unique_ptr<Ui_FormWeblink> ui_;
};

}  // namespace reelpost::app
