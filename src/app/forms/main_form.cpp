#include "app/forms/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>

#include "app/forms/dialogs.h"
#include "app/grid/style_fields.h"
#include "app/project/media_folder.h"
#include "app/project/project_file.h"
#include "app/project/settings.h"
#include "app/project/skin.h"
#include "app/widgets/icons.h"
#include "app/widgets/image_file_dialog.h"
#include "app/widgets/read_only_look.h"
#include "platform/base/memory_stream.h"
#include "platform/base/scope_exit.h"
#include "platform/base/text.h"
#include "ui_main_form.h"
#include "unicode/controls/dialogs.h"

namespace reelpost::app {

namespace {

/// Names each video that the preview's play list lacks, and why.
std::u16string LeftOutOfPreview(const Publication& preview, const VideoList& videos) {
    std::u16string text;
    for (size_t i = 0; i < videos.size(); ++i) {
        if (std::ranges::find(preview.Listed, i) != preview.Listed.end()) continue;
        const Path file = ToPath(videos[i].File);
        const auto failure = std::ranges::find(preview.Failures, file, &FailedFile::file);
        const std::u16string why = !IsExistingFile(videos[i].File)     ? LanguageTexts()(u"The file is missing.")
                                   : failure != preview.Failures.end() ? ToUtf16(failure->reason)
                                                                       : u"";
        text += LanguageTexts()(u"The preview cannot show this video:") + u" " +
                std::u16string(FileNameOf(videos[i].File)) + u". " + why + u"\n";
    }
    return std::u16string(Trim(text));
}

}  // namespace

TFormMain::TFormMain() : ui_(std::make_unique<Ui_FormMain>()) {
    ui_->setupUi(this);
    SetCaption(kProductTitle);
    CreateWorkingFolders();
    BuildMenus();
    BuildToolBar();
    SetUpThumbnailViews();
    ConnectControls();
    TranslateControls();
    LoadLanguageTexts(LanguageTexts());
    LoadStyles();
    dialogs_ = std::make_unique<Dialogs>(this);
    saved_project_ = project_;
}

TFormMain::~TFormMain() {
    // The controls outlive this part of the window, and losing the focus or the selection would call back into it.
    ui_->VPTStyle->OnNewText = nullptr;
    ui_->LvFile->OnChange = nullptr;
    ui_->PnlStyle->OnResize = nullptr;
}

void TFormMain::ConnectControls() {
    OnActivate = [this] { FormActivate(); };

    ui_->FlashStyle->AllowFullScreen = true;
    ui_->FlashStyle->resize(1, 1);
    ui_->PnlStyle->SetBorder({.BevelOuter = bvLowered});
    ui_->PnlStyle->OnResize = [this] { CenterPreview(); };
    ui_->FlashStyle->OnVideoRefused = [this](const std::u16string& file, const std::string& reason) {
        // What the play list left out still holds.
        const std::u16string remark = preview_left_out_ + (preview_left_out_.empty() ? u"" : u"\n") +
                                      LanguageTexts()(u"The preview cannot show this video:") + u" " +
                                      std::u16string(FileNameOf(file)) + u". " + ToUtf16(reason) + u".";
        ui_->FlashStyle->ShowRemark(QString::fromStdU16String(remark));
    };
    for (unicode::TUniBitBtn* button : {ui_->btnPreview, ui_->btnPreview2, ui_->btnPreview3})
        button->setIcon(Icon("preview"));
    ui_->btnPreview->OnClick = ui_->btnPreview2->OnClick = [this] { RefreshPreview(); };
    // The button under a video's fields shows that video first.
    ui_->btnPreview3->OnClick = [this] {
        const Selection rows = ui_->LvFile->SelectedRows();
        if (!rows.empty()) preview_first_video_ = rows.front();
        RefreshPreview();
    };

    ui_->CmbStyle->OnChange = [this] { SwitchStyle(ui_->CmbStyle->ItemIndex()); };
    ui_->ImageMultiView->OnImageSelect = [this](int index) { SwitchStyle(index); };
    ui_->VPTStyle->OnNewText = [this](auto&, tree::PLazyNode node, auto&&...) {
        if (const TField* field = ui_->VPTStyle->NodeField(node)) StoreFieldInStyle(*field, project_.CurrentStyle());
        if (ui_->ChkAutoRefresh->isChecked()) RefreshPreview();
    };

    ui_->LvFile->SetMultiSelect(true);
    ui_->LvFile->OnChange = [this](auto&, unicode::TItemChange change) {
        if (change == unicode::ctState && video_list_->Selected() != nullptr) ShowVideoItem(*video_list_->Selected());
    };
    video_list_.emplace(project_.Videos, *ui_->LvFile,
                        VideoListEditor::Buttons{ui_->BtnAdd, ui_->BtnRemove, ui_->BtnUp, ui_->BtnDown});
    video_list_->OnEmptied = [this] { ClearVideoItem(); };
    Bind(*ui_->BtnAdd, [this] { AddVideos(video_list_->AskForVideos(u"Any File")); });
    ui_->LblConvertVideo->SetPage(WebPage::kVideoConverter);

    ui_->EditTitle->OnChange = ui_->MemoDescription->OnChange = [this] { UpdateFileOption(); };
    ShowAsReadOnly(*ui_->EditImage);
    // The only way to take a poster away, since a cancelled choice keeps it.
    AddClearButton(*ui_->EditImage, [this] {
        ShowPoster({});
        UpdateFileOption();
    });
    Bind(*ui_->BtnBrowse, [this] {
        // Cancelling keeps the poster that the video has.
        const std::u16string file = ChooseImageFile(this);
        if (file.empty()) return;
        ShowPoster(file);
        UpdateFileOption();
    });
}

bool TFormMain::event(QEvent* event) {
    // The web engine takes longer to start than the rest of the window takes to build, and it holds up this thread
    // while it starts: it starts once the window has been painted, and goes on starting while the user looks.
    if (event->type() == QEvent::Paint && std::exchange(first_paint_, false))
        QTimer::singleShot(0, this, [this] { Guarded([this] { ui_->FlashStyle->StartEngineAhead(); }); });
    return TUniForm::event(event);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A save or publish in progress finishes first.
    if (generating_) return event->ignore();
    if (project_ != saved_project_ &&
        MessageDlg({u"Are you sure to exit without saving the project?", mtInformation, {mrYes, mrNo, mrCancel}}) !=
            mrYes) {
        return event->ignore();
    }
    TUniForm::closeEvent(event);
}

void TFormMain::FormActivate() {
    if (std::exchange(first_activate_, false) && ReadRegBool(kShowDialogSetting, true))
        AddVideos(dialogs_->picker->Pick());
}

void TFormMain::LoadStyles() {
    for (const StyleInfo& style : StyleTable) {
        const ByteSpan picture = PlayerResource(style.thumbnail_resource);
        TMemoryStream thumbnail(Bytes(picture.begin(), picture.end()));
        ui_->ImageMultiView->SetImageFromStream(ui_->ImageMultiView->AppendImage(), thumbnail);
        ui_->CmbStyle->Items().Add(style.display_name);
    }
    ShowStyle();
}

void TFormMain::ShowStyle() {
    ui_->CmbStyle->SetItemIndex(project_.StyleIndex);
    ui_->ImageMultiView->SelectImage(project_.StyleIndex);
    FillPropertyTree(project_.CurrentStyle(), *ui_->VPTStyle);
}

void TFormMain::SwitchStyle(int index) {
    if (index < 0) return;
    project_.StyleIndex = index;
    ShowStyle();
    RefreshPreview();
}

void TFormMain::SetProject(Project project) {
    // First, since it fails on a value that is no number, and the old project must then stay whole.
    FillPropertyTree(project.CurrentStyle(), *ui_->VPTStyle);
    project_ = std::move(project);
    saved_project_ = project_;
    ShowStyle();
    ClearVideoItem();
    ui_->EditImage->SetText({});
    video_list_->ShowRows(project_.Videos.empty() ? std::nullopt : std::optional(project_.Videos.size() - 1));
}

void TFormMain::AddVideos(const VideoList& videos) {
    if (videos.empty()) return;
    video_list_->Append(videos);
    RefreshPreview();
}

void TFormMain::ShowVideoItem(const TVideoItem& video) {
    const QScopedValueRollback updating(updating_item_, true);
    ui_->EditTitle->SetText(video.Title);
    ui_->MemoDescription->SetText(video.Description);
    ShowPoster(video.Poster);
}

void TFormMain::ClearVideoItem() {
    const QScopedValueRollback updating(updating_item_, true);
    ui_->EditTitle->SetText({});
    ui_->MemoDescription->SetText({});
    ui_->ImageMultiViewPreview->Clear();
}

void TFormMain::ShowPoster(const std::u16string& file) {
    image::TImageMultiView& view = *ui_->ImageMultiViewPreview;
    ui_->EditImage->SetText(file);
    view.Clear();
    if (IsExistingFile(file)) view.SetImageFromFile(view.AppendImage(), file);
}

void TFormMain::UpdateFileOption() {
    TVideoItem* video = updating_item_ ? nullptr : video_list_->Selected();
    if (video == nullptr) return;
    video->Title = ui_->EditTitle->Text();
    video->Description = ui_->MemoDescription->Text();
    video->Poster = ui_->EditImage->Text();
}

void TFormMain::NewProject() {
    if (MessageDlg({u"Are you sure to start up a new project?", mtInformation, {mrYes, mrNo, mrCancel}}) != mrYes)
        return;
    SetProject({});
    video_list_->Append(dialogs_->picker->Pick());
    RefreshPreview();
}

void TFormMain::OpenProject() {
    unicode::TUniOpenDialog dialog(this);
    dialog.Filter = u"Project file (*.qrl)|*.qrl";
    dialog.Options = {unicode::ofHideReadOnly, unicode::ofFileMustExist};
    if (dialog.Execute()) {
        if (auto project = LoadProjectFile(ToPath(dialog.FileName))) SetProject(std::move(*project));
    }
    RefreshPreview();
}

void TFormMain::SaveProjectAs() {
    TFormSaveProject& dialog = *dialogs_->save_project;
    if (dialog.ShowModal() != mrOk) return;
    FailedFiles failures;
    Generate([&](const ProgressHandler& progress) {
        failures = SaveProjectFile(project_, ToPath(dialog.FileName()), dialog.CopyMedia(), progress);
        saved_project_ = project_;
    });
    if (!failures.empty()) MessageDlg(DescribeFailures(failures), mtError);
}

void TFormMain::Publish() {
    if (dialogs_->publish->ShowModal() != mrOk) return;
    unicode::TSaveDialog dialog(this);
    dialog.Filter = u"Flash Movie(*.swf)|*.swf";
    dialog.DefaultExt = u"swf";
    dialog.Options = {unicode::ofOverwritePrompt, unicode::ofNoReadOnlyReturn};
    if (!dialog.Execute()) return;
    Generate([&](const ProgressHandler& progress) {
        last_publication_ = PublishPlayer(project_, ToPath(dialog.FileName), dialogs_->publish->Options(), progress);
    });
    ShowResult();
}

void TFormMain::ShowResult() {
    dialogs_->result->Fill(last_publication_);
    dialogs_->result->ShowModal();
}

void TFormMain::RefreshPreview() {
    if (generating_) {
        preview_pending_ = true;
        return;
    }
    // Taken now, so that a preview that fails leaves it to none that follows.
    const std::optional<size_t> first = std::exchange(preview_first_video_, std::nullopt);
    // A video that cannot be copied is not reported here, on every edit: the player itself says that it is missing.
    Generate([this, first](const ProgressHandler& progress) {
        const Publication preview = PublishPreview(project_, GetAppDataFolder(), progress);
        ui_->FlashStyle->resize(preview.FPublishedWidth, preview.FPublishedHeight);
        // The play list holds only the videos that could be copied.
        const auto listed = first ? std::ranges::find(preview.Listed, *first) : preview.Listed.end();
        ui_->FlashStyle->FlashVars = listed != preview.Listed.end()
                                         ? u"startVideo=" + ToUtf16(std::to_string(listed - preview.Listed.begin()))
                                         : u"";
        preview_left_out_ = LeftOutOfPreview(preview, project_.Videos);
        ui_->FlashStyle->ShowRemarkOnLoad(QString::fromStdU16String(preview_left_out_));
        ui_->FlashStyle->SetMovie(ToUtf16(preview.FPublishedSwf.native()));
        CenterPreview();
    });
}

void TFormMain::CenterPreview() {
    TMyShockwaveFlash& flash = *ui_->FlashStyle;
    flash.move(ui_->PnlStyle->width() / 2 - flash.width() / 2, ui_->PnlStyle->height() / 2 - flash.height() / 2);
    flash.CreateWnd();
}

void TFormMain::Generate(const std::function<void(const ProgressHandler&)>& work) {
    // Most generations are over sooner, and their window would only flash.
    constexpr int kQuietMilliseconds = 250;
    {
        const QScopedValueRollback generating(generating_, true);
        const ScopeExit close_window([this] {
            if (TFormProcessing* window = dialogs_->processing.IfBuilt()) window->hide();
        });
        QElapsedTimer clock;
        clock.start();
        work([&](int64_t, int64_t) {
            if (clock.elapsed() < kQuietMilliseconds) return;
            dialogs_->processing->show();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    if (std::exchange(preview_pending_, false)) RefreshPreview();
}

}  // namespace reelpost::app
