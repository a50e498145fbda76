#pragma once

#include "unicode/controls/form.h"

class Ui_FormConvertProcessing;

namespace reelpost::app {

/// The progress of a conversion. No command shows it yet.
class TFormConvertProcessing : public unicode::TUniForm {
public:
    explicit TFormConvertProcessing(QWidget* owner = nullptr);
    ~TFormConvertProcessing() override;

    /// Set by its button.
    static inline bool CancelRequested = false;

private:
    std::unique_ptr<Ui_FormConvertProcessing> ui_;
};

}  // namespace reelpost::app
