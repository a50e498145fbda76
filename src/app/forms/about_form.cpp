#include "app/forms/about_form.h"

#include "app/forms/form_parts.h"
#include "ui_about_form.h"

namespace reelpost::app {

TFormAbout::TFormAbout(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormAbout>()) {
    ui_->setupUi(this);
    QFont bold;
    bold.setBold(true);
    ui_->LblTitle->setFont(bold);
    ui_->LblTitle->SetCaption(kProductTitle);
    ui_->ImageLogo->SetIcon("reelpost");
    ui_->LblWebsiteURL->SetPage(WebPage::kHome);
    ui_->LblContactUsURL->SetPage(WebPage::kContact);
    LoadLanguageTexts(LanguageTexts());
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::LoadLanguageTexts(const LanguageTexts& texts) {
    SetCaption(texts(u"About"));
    ui_->LblVersion->SetCaption(texts(u"Version", u" 1.0"));
    ui_->LblWebsite->SetCaption(texts(u"Website", u":"));
    ui_->LblContactUs->SetCaption(texts(u"Support", u":"));
    SetUpOkButton(*ui_->BtnOk, texts(u"Ok"));
    ui_->BtnOk->Cancel = true;
    FitToContents(*this);
}

}  // namespace reelpost::app
