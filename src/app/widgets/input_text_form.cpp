#include "app/widgets/input_text_form.h"

#include "ui_input_text_form.h"

namespace reelpost::app {

TFormInputText::TFormInputText(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormInputText>()) {
    ui_->setupUi(this);
    SetCaption(u"Text");
    ui_->BtnOk->SetKind(unicode::bkOK);
    ui_->BtnOk->SetCaption(u"Ok");
    ui_->BtnCancel->SetKind(unicode::bkCancel);
    ui_->MemoText->SetWordWrap(false);
    ui_->MemoText->OnChange = [this] { Text = ui_->MemoText->Text(); };
    OnShow = [this] { ui_->MemoText->SetText(std::u16string(Text)); };
}

TFormInputText::~TFormInputText() = default;

}  // namespace reelpost::app
