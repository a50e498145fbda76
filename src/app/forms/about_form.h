#pragma once

#include "app/project/languages.h"
#include "unicode/controls/form.h"

class Ui_FormAbout;

namespace reelpost::app {

/// The program's name and version, and where to find its maker.
class TFormAbout : public unicode::TUniForm {
public:
    explicit TFormAbout(QWidget* owner = nullptr);
    ~TFormAbout() override;

    void LoadLanguageTexts(const LanguageTexts& texts);

private:
    std::unique_ptr<Ui_FormAbout> ui_;
};

}  // namespace reelpost::app
