#include "app/forms/background_form.h"

#include "app/forms/form_parts.h"
#include "app/widgets/image_file_dialog.h"
#include "ui_background_form.h"

namespace reelpost::app {

TFormBackground::TFormBackground(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormBackground>()) {
    ui_->setupUi(this);
    LoadTexts();
    ui_->SpinEditBgRadialColorRadius->SetGauge({.GaugeMinValue = 1, .GaugeMaxValue = 500});
    ui_->UpDownShapeRadius->SetAssociate(ui_->EditShapeRadius);
    ui_->UpDownShapeRadius->SetPosition(16);
    ui_->BtnImageFillBrowse->OnClick = [this] {
        if (const std::u16string file = ChooseImageFile(this); !file.empty()) ui_->EditImageFill->SetText(file);
    };
    ui_->RdoTransparent->OnClick = ui_->RdoSolidColor->OnClick = ui_->RdoGradientColor->OnClick =
        ui_->CmbBgGradientStyle->OnChange = ui_->ChkImageFill->OnClick = [this] { EnableControls(); };
    EnableControls();
    FitToContents(*this);
}

TFormBackground::~TFormBackground() = default;

void TFormBackground::LoadTexts() {
    const LanguageTexts texts;
    SetCaption(texts(u"Flash Background"));
    ui_->GrpColor->SetCaption(texts(u"Background Fill"));
    ui_->RdoTransparent->SetCaption(texts(u"Transparent"));
    ui_->RdoSolidColor->SetCaption(texts(u"Solid Color"));
    ui_->RdoGradientColor->SetCaption(texts(u"Gradient Color"));
    ui_->LblGradientColorStart->SetCaption(texts(u"Start", u":"));
    ui_->LblGradientColorEnd->SetCaption(texts(u"End", u":"));
    ui_->LblLinearColorAngle->SetCaption(texts(u"Angle", u":"));
    ui_->LblRadialColorRadius->SetCaption(texts(u"Radius(%)", u":"));
    ui_->ChkImageFill->SetCaption(texts(u"Image Fill"));
    ui_->BtnImageFillBrowse->SetCaption(texts(u"Browse"));
    ui_->GrpOptions->SetCaption(texts(u"Options"));
    ui_->LblJPEGQuality->SetCaption(texts(u"JPEG Quality", u":"));
    ui_->LblShape->SetCaption(texts(u"Shape", u":"));
    ui_->LblShapeRadius->SetCaption(texts(u"Radius", u":"));
    SetUpOkAndCancel(*ui_->BtnOk, *ui_->BtnCancel, texts);

    const auto fill = [&](unicode::TUniComboBox* box, std::initializer_list<std::u16string_view> items) {
        for (const std::u16string_view item : items) box->Items().Add(texts(item));
        box->SetItemIndex(0);
    };
    fill(ui_->CmbBgGradientStyle, {u"Linear", u"Radial"});
    fill(ui_->CmbImageFillScale, {u"Scale to Fill", u"Scale to Fit", u"No Scale"});
    fill(ui_->CmbShape, {u"Rectangle", u"Rounded Corner"});
}

void TFormBackground::EnableControls() {
    const bool gradient = ui_->RdoGradientColor->isChecked();
    const int style = ui_->CmbBgGradientStyle->ItemIndex();
    ui_->ColorBgColorSolid->setEnabled(ui_->RdoSolidColor->isChecked());
    SetEnabled({ui_->LblGradientColorStart, ui_->ColorBgGradientStart, ui_->LblGradientColorEnd,
                ui_->ColorBgGradientEnd, ui_->CmbBgGradientStyle},
               gradient);
    SetEnabled({ui_->LblLinearColorAngle, ui_->SpinEditBgLinearColorRotation}, gradient && style == 0);
    SetEnabled({ui_->LblRadialColorRadius, ui_->SpinEditBgRadialColorRadius}, gradient && style == 1);
    SetEnabled({ui_->EditImageFill, ui_->BtnImageFillBrowse, ui_->CmbImageFillScale}, ui_->ChkImageFill->isChecked());
}

}  // namespace reelpost::app
