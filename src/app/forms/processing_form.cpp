#include "app/forms/processing_form.h"

#include "app/forms/form_parts.h"
#include "ui_processing_form.h"

namespace reelpost::app {

TFormProcessing::TFormProcessing(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormProcessing>()) {
    ui_->setupUi(this);
    MakeProgressWindow(*this);
    ui_->ImageProcessing->SetIcon("wait");
    LoadLanguageTexts(LanguageTexts());
}

TFormProcessing::~TFormProcessing() = default;

void TFormProcessing::LoadLanguageTexts(const LanguageTexts& texts) {
    SetCaption(texts(u"Processing", u" ..."));
    ui_->LblProcessing->SetCaption(texts(u"Processing, please wait", u" ..."));
}

}  // namespace reelpost::app
