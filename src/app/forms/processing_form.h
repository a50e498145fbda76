#pragma once

#include "app/project/languages.h"
#include "unicode/controls/form.h"

class Ui_FormProcessing;

namespace reelpost::app {

/// Stays on top while files are generated.
class TFormProcessing : public unicode::TUniForm {
public:
    explicit TFormProcessing(QWidget* owner = nullptr);
    ~TFormProcessing() override;

    void LoadLanguageTexts(const LanguageTexts& texts);

private:
    std::unique_ptr<Ui_FormProcessing> ui_;
};

}  // namespace reelpost::app
