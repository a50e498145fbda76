#include "app/forms/add_image_form.h"

#include "app/forms/form_parts.h"
#include "app/project/settings.h"
#include "ui_add_image_form.h"

namespace reelpost::app {

TFormAddImage::TFormAddImage(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormAddImage>()) {
    ui_->setupUi(this);
    const LanguageTexts texts;
    SetCaption(texts(u"Select Video Files"));
    ui_->BtnAdd->SetCaption(texts(u"Video"));
    ui_->BtnAdd->SetHint(texts(u"Add Video"));
    ui_->BtnRemove->SetHint(texts(u"Remove"));
    ui_->BtnUp->SetHint(texts(u"Move Up"));
    ui_->BtnDown->SetHint(texts(u"Move Down"));
    ui_->LblConvertVideo->SetPage(WebPage::kVideoConverter);
    ui_->LblConvertVideo->SetCaption(texts(u"How to convert video format?"));
    ui_->ChkDisplayAtStartup->SetCaption(texts(u"Display Dialog at Startup."));
    SetUpOkAndCancel(*ui_->BtnOk, *ui_->BtnCancel, texts);

    ui_->LvFile->SetColumns({{u"File", 200}, {u"Path", unicode::TUniListColumn::kFill}});
    editor_.emplace(videos_, *ui_->LvFile,
                    VideoListEditor::Buttons{ui_->BtnAdd, ui_->BtnRemove, ui_->BtnUp, ui_->BtnDown});
    ui_->BtnAdd->OnClick = [this] { editor_->Append(editor_->AskForVideos(u"Any Format")); };
    ui_->BtnOk->OnClick = [this] {
        if (!videos_.empty()) return;
        SetModalResult(mrNone);
        MessageDlg(u"Please add video files", mtError);
    };
    ui_->ChkDisplayAtStartup->setChecked(ReadRegBool(kShowDialogSetting, true));
    ui_->ChkDisplayAtStartup->OnClick = [this] {
        WriteRegBool(kShowDialogSetting, ui_->ChkDisplayAtStartup->isChecked());
    };
}

TFormAddImage::~TFormAddImage() = default;

VideoList TFormAddImage::Pick() {
    videos_.clear();
    editor_->ShowRows(std::nullopt);
    ui_->BtnAdd->setFocus();
    return ShowModal() == mrOk ? videos_ : VideoList();
}

}  // namespace reelpost::app
