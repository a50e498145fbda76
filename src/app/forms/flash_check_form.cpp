#include "app/forms/flash_check_form.h"

#include "app/forms/form_parts.h"
#include "ui_flash_check_form.h"

namespace reelpost::app {

TFormFlashCheck::TFormFlashCheck(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormFlashCheck>()) {
    ui_->setupUi(this);
    const LanguageTexts texts;
    SetCaption(texts(u"Error"));
    ui_->LblError->SetCaption(texts(
        u"The program may not work properly because the Adobe Flash Player is not installed in the Internet Explorer. "
        u"Please launch Internet Explorer and install the Adobe Flash Player by visiting the following address. Once "
        u"installed, restart the software or restart the computer, the problem should be fixed. Please note, "
        u"installing Adobe Flash Player in other web browsers, e.g. Firefox or Chrome, can not fix the problem."));
    ui_->LblAdobe->SetPage(WebPage::kFlashPlayer);
    ui_->ImageError->SetIcon("error");
    SetUpOkButton(*ui_->BtnOk, texts(u"Ok"));
    FitToContents(*this);
}

TFormFlashCheck::~TFormFlashCheck() = default;

}  // namespace reelpost::app
