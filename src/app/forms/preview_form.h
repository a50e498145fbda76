#pragma once

#include "unicode/controls/form.h"

class Ui_FormPreview;

namespace reelpost::app {

/// A preview in a window of its own. No command shows it yet.
class TFormPreview : public unicode::TUniForm {
public:
    explicit TFormPreview(QWidget* owner = nullptr);
    ~TFormPreview() override;

private:
    std::unique_ptr<Ui_FormPreview> ui_;
};

}  // namespace reelpost::app
