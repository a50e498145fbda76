#pragma once

#include "app/project/languages.h"
#include "app/project/publisher.h"
#include "unicode/controls/form.h"

class Ui_FormPublish;

namespace reelpost::app {

/// Asks how to publish. It keeps the answers for the next time.
class TFormPublish : public unicode::TUniForm {
public:
    explicit TFormPublish(QWidget* owner = nullptr);
    ~TFormPublish() override;

    void LoadLanguageTexts(const LanguageTexts& texts);
    PublishOptions Options() const;

private:
    std::unique_ptr<Ui_FormPublish> ui_;
};

}  // namespace reelpost::app
