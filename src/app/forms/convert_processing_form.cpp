#include "app/forms/convert_processing_form.h"

#include "app/forms/form_parts.h"
#include "ui_convert_processing_form.h"

namespace reelpost::app {

TFormConvertProcessing::TFormConvertProcessing(QWidget* owner)
    : TUniForm(owner), ui_(std::make_unique<Ui_FormConvertProcessing>()) {
    ui_->setupUi(this);
    MakeProgressWindow(*this);
    const LanguageTexts texts;
    SetCaption(texts(u"Converting", u" ... "));
    ui_->LblConvert->SetCaption(texts(u"Processing"));
    ui_->btnCancel->SetCaption(texts(u"Cancel"));
    ui_->btnCancel->OnClick = [this] {
        CancelRequested = true;
        close();
    };
    ui_->pbConvert->SetLook({.roundCorner = false});
    ui_->pbConvert->SetBlockSize(1);
    ui_->pbConvert->SetSpaceSize(1);
}

TFormConvertProcessing::~TFormConvertProcessing() = default;

}  // namespace reelpost::app
