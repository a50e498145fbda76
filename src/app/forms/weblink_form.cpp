#include "app/forms/weblink_form.h"

#include "app/forms/form_parts.h"
#include "ui_weblink_form.h"

namespace reelpost::app {

TFormWeblink::TFormWeblink(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormWeblink>()) {
    ui_->setupUi(this);
    const LanguageTexts texts;
    SetCaption(texts(u"Web Link"));
    ui_->ChkURLOnClick->SetCaption(texts(u"Open webpage when clicking on Flash movie"));
    ui_->RdoURLOnClick->SetCaption(texts(u"URL"));
    ui_->RdoClickTAGOnClick->SetCaption(texts(u"clickTAG Argument"));
    ui_->RdoJavaScriptOnClick->SetCaption(texts(u"JavaScript Function"));
    ui_->LblJavascriptParamsOnClick->SetCaption(texts(u"Parameter"));
    ui_->LblURLOnClickTarget->SetCaption(texts(u"Target"));
    SetUpOkAndCancel(*ui_->BtnOk, *ui_->BtnCancel, texts);
    for (const char16_t* target : {u"_blank", u"_top", u"_parent", u"_self"})
        ui_->CmbURLTargetOnClick->Items().Add(target);
    ui_->CmbURLTargetOnClick->SetItemIndex(0);

    ui_->ChkURLOnClick->OnClick = ui_->RdoURLOnClick->OnClick = ui_->RdoClickTAGOnClick->OnClick =
        ui_->RdoJavaScriptOnClick->OnClick = [this] { EnableControls(); };
    EnableControls();
    FitToContents(*this);
}

TFormWeblink::~TFormWeblink() = default;

void TFormWeblink::EnableControls() {
    const bool linked = ui_->ChkURLOnClick->isChecked(), script = ui_->RdoJavaScriptOnClick->isChecked();
    SetEnabled({ui_->RdoURLOnClick, ui_->RdoClickTAGOnClick, ui_->RdoJavaScriptOnClick}, linked);
    ui_->EditURLOnClick->setEnabled(linked && ui_->RdoURLOnClick->isChecked());
    ui_->EditClickTAGOnClick->setEnabled(linked && ui_->RdoClickTAGOnClick->isChecked());
    SetEnabled({ui_->EditJavaScriptOnClick, ui_->LblJavascriptParamsOnClick, ui_->EditJavascriptParamsOnClick},
               linked && script);
    SetEnabled({ui_->LblURLOnClickTarget, ui_->CmbURLTargetOnClick}, linked && !script);
}

}  // namespace reelpost::app
