#include "app/forms/result_form.h"

#include "app/forms/form_parts.h"
#include "app/widgets/icons.h"
#include "platform/base/text.h"
#include "platform/gui/clipboard.h"
#include "ui_result_form.h"

namespace reelpost::app {

namespace {

enum FileIcon { kMovieIcon, kPageIcon, kFolderIcon, kListIcon };

}  // namespace

TFormResult::TFormResult(QWidget* owner) : TUniForm(owner), ui_(std::make_unique<Ui_FormResult>()) {
    ui_->setupUi(this);
    const LanguageTexts texts;
    SetCaption(texts(u"Insert Video Player to Webpage"));
    success_text_ = texts(
        u"Congratulation! Your video player files have been successfully generated as following. Please follow the "
        u"steps to insert the video player to your webpage.");
    empty_text_ = texts(u"You have not created any video player. Please make your video player firstly!");
    no_videos_text_ = texts(
        u"Your video player files have been generated, but its play list is empty. Please add videos and create the "
        u"video player again.");
    ui_->LblStep1->SetCaption(texts(u"Copy or upload all of the files to the SAME FOLDER as your webpage."));
    ui_->LblStep2->SetCaption(
        texts(u"Copy and insert the following HTML code to the webpage where you want to display the video player."));
    ui_->BtnCopyHTML->SetCaption(texts(u"Copy HTML Code to Clipboard"));
    SetUpOkButton(*ui_->BtnOk, texts(u"Close"));
    ui_->BtnOk->Cancel = true;

    ui_->ImageFinished->SetIcon("success");
    ui_->imageNull->SetIcon("warning");
    ui_->ListViewFiles->SetReadOnly(true);
    ui_->ListViewFiles->SetColumns({{u"File", 160}, {u"Folder", unicode::TUniListColumn::kFill}});
    ui_->ListViewFiles->SetSmallImages({Icon("video"), Icon("code"), Icon("open"), Icon("options")});
    ui_->BtnCopyHTML->setIcon(Icon("copy"));
    ui_->BtnCopyHTML->OnClick = [this] {
        ui_->MemoPublishHTML->selectAll();
        SetClipboardText(ui_->MemoPublishHTML->Text());
    };
}

TFormResult::~TFormResult() = default;

void TFormResult::Fill(const Publication& publication) {
    std::error_code missing;
    const bool published = std::filesystem::exists(publication.FPublishedSwf, missing);
    const bool without_videos = published && publication.Listed.empty();
    const bool complete = published && publication.Failures.empty() && !without_videos;
    ui_->ImageFinished->setVisible(complete);
    ui_->imageNull->setVisible(!complete);
    std::u16string caption = complete    ? success_text_
                             : published ? DescribeFailures(publication.Failures)
                                         : empty_text_;
    if (without_videos) caption = std::u16string(Trim(no_videos_text_ + u"\n" + caption));
    ui_->LblFinished->SetCaption(caption);
    ui_->MemoPublishHTML->SetText(published ? ToUtf16(publication.EmbedCode()) : u"");
    ui_->ListViewFiles->Clear();
    if (!published) return;

    const auto add = [&](const Path& name, FileIcon icon) {
        unicode::TUniListItem& row = ui_->ListViewFiles->Add();
        row.SetCaption(ToUtf16(name.native()));
        row.SubItems().Add(ToUtf16((publication.FPublishedSwf.parent_path() / "").native()));
        row.SetImageIndex(icon);
    };
    add(publication.FPublishedSwf.filename(), kMovieIcon);
    add(publication.FPublishedHtml.filename(), kPageIcon);
    add(publication.FPublishedXml.filename(), kListIcon);
    add(ToUtf8(publication.FPublishedSubfolder), kFolderIcon);
    if (publication.SupportHtml5) add("js", kFolderIcon);
}

}  // namespace reelpost::app
