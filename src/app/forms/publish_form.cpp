#include "app/forms/publish_form.h"

#include "app/forms/form_parts.h"
#include "platform/base/text.h"
#include "ui_publish_form.h"

namespace reelpost::app {

TFormPublish::TFormPublish(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormPublish>()) {
    ui_->setupUi(this);
    ui_->LblConvertVideo->SetPage(WebPage::kVideoConverter);
    LoadLanguageTexts(LanguageTexts());
    ui_->BtnOk->OnClick = [this] {
        const std::string refusal = CheckSubfolder(Options().Subfolder);
        if (refusal.empty()) return;
        SetModalResult(mrNone);
        MessageDlg(ToUtf16(refusal), mtError);
    };
}

TFormPublish::~TFormPublish() = default;

void TFormPublish::LoadLanguageTexts(const LanguageTexts& texts) {
    SetCaption(texts(u"Publish Video Player"));
    ui_->LblSubfolder->SetCaption(texts(u"Place video files in subfolder", u":"));
    ui_->ChkSupportHTML5->SetCaption(texts(u"Create support files for iPhone and iPad"));
    ui_->LblSupportHTML5->SetCaption(
        texts(u"To support iPhone and iPad, the video files must be iPhone and iPad compatible .mp4 format."));
    ui_->LblConvertVideo->SetCaption(texts(u"How to convert video format?"));
    SetUpOkAndCancel(*ui_->BtnOk, *ui_->BtnCancel, texts);
    FitToContents(*this);
}

PublishOptions TFormPublish::Options() const {
    return {.Subfolder = std::u16string(Trim(ui_->EditSubfolder->Text())),
            .SupportHtml5 = ui_->ChkSupportHTML5->isChecked()};
}

}  // namespace reelpost::app
