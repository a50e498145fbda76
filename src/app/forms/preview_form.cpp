#include "app/forms/preview_form.h"

#include "app/forms/form_parts.h"
#include "ui_preview_form.h"

namespace reelpost::app {

TFormPreview::TFormPreview(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormPreview>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetCaption(LanguageTexts()(u"Preview"));
    ui_->PanelFlashPlayer->OnResize = [this] { ui_->ShockwaveFlashExPlayer->CreateWnd(); };
}

TFormPreview::~TFormPreview() = default;

}  // namespace reelpost::app
