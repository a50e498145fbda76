#include "app/forms/save_project_form.h"

#include "app/forms/form_parts.h"
#include "app/project/media_folder.h"
#include "platform/base/text.h"
#include "ui_save_project_form.h"
#include "unicode/controls/dialogs.h"

namespace reelpost::app {

TFormSaveProject::TFormSaveProject(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormSaveProject>()) {
    ui_->setupUi(this);
    LoadLanguageTexts(LanguageTexts());
    ui_->BtnBrowse->OnClick = [this] { Browse(); };
    ui_->BtnOk->OnClick = [this] {
        if (FileName().empty()) {
            SetModalResult(mrNone);
            MessageDlg(u"Please select a file.", mtError);
        } else if (!MayReplace(FileName())) {
            SetModalResult(mrNone);
        }
    };
}

TFormSaveProject::~TFormSaveProject() = default;

void TFormSaveProject::LoadLanguageTexts(const LanguageTexts& texts) {
    SetCaption(texts(u"Save Project"));
    ui_->LblFile->SetCaption(texts(u"Save project configuration to XML file", u":"));
    ui_->BtnBrowse->SetCaption(texts(u"Browse"));
    ui_->ChkSaveFiles->SetCaption(texts(u"Copy and save all video and image files", u"."));
    SetUpOkAndCancel(*ui_->BtnOk, *ui_->BtnCancel, texts);
    FitToContents(*this);
}

std::u16string TFormSaveProject::FileName() const { return std::u16string(Trim(ui_->EditFile->Text())); }

bool TFormSaveProject::CopyMedia() const { return ui_->ChkSaveFiles->isChecked(); }

bool TFormSaveProject::MayReplace(const std::u16string& file) const {
    std::error_code absent;
    if (file == confirmed_ || !std::filesystem::exists(ToPath(file), absent)) return true;
    return MessageDlg({u"\"" + file + u"\" already exists.\nDo you want to replace it?", mtWarning, {mrYes, mrNo}}) ==
           mrYes;
}

void TFormSaveProject::Browse() {
    unicode::TSaveDialog dialog(this);
    dialog.Filter = u"XML Config File(*.qrl)|*.qrl";
    dialog.DefaultExt = u"qrl";
    dialog.Options = {unicode::ofOverwritePrompt, unicode::ofNoReadOnlyReturn};
    if (!dialog.Execute()) return;
    ui_->EditFile->SetText(dialog.FileName);
    confirmed_ = FileName();
}

}  // namespace reelpost::app
