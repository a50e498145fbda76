#include "app/forms/video_list_editor.h"

#include "app/widgets/icons.h"
#include "unicode/controls/dialogs.h"

namespace reelpost::app {

VideoListEditor::VideoListEditor(VideoList& videos, unicode::TUniListView& view, Buttons buttons)
    : videos_(videos), view_(view) {
    view_.SetReadOnly(true);
    buttons.add->setIcon(Icon("add"));
    const auto bind = [this](unicode::TUniBitBtn* button, std::string_view icon, auto command) {
        button->setIcon(Icon(icon));
        button->OnClick = [this, command] {
            const std::optional<size_t> next = command(videos_, view_.SelectedRows());
            if (next || videos_.empty()) ShowRows(next);
        };
    };
    bind(buttons.remove, "remove", RemoveVideos);
    bind(buttons.up, "up", MoveVideoUp);
    bind(buttons.down, "down", MoveVideoDown);
}

VideoList VideoListEditor::AskForVideos(std::u16string_view any_file) const {
    unicode::TUniOpenDialog dialog(&view_);
    dialog.Filter = u"Flash, iPhone and iPad Video Format (*.mp4)|*.mp4|Flash Video Format (*.flv)|*.flv|";
    dialog.Filter.append(any_file).append(u" (*.*)|*.*");
    dialog.Options = {unicode::ofAllowMultiSelect, unicode::ofFileMustExist};
    VideoList chosen;
    if (!dialog.Execute()) return chosen;
    for (int i = 0; i < dialog.Files().GetCount(); ++i) chosen.push_back(InitVideoItem(dialog.Files().Get(i)));
    return chosen;
}

void VideoListEditor::Append(const VideoList& videos) {
    if (videos.empty()) return;
    videos_.insert(videos_.end(), videos.begin(), videos.end());
    ShowRows(videos_.size() - 1);
    view_.setFocus();
}

void VideoListEditor::ShowRows(std::optional<size_t> selected) {
    view_.Clear();
    for (const TVideoItem& video : videos_) {
        unicode::TUniListItem& row = view_.Add();
        row.SetCaption(FileNameOf(video.File));
        row.SubItems().Add(FolderOf(video.File));
    }
    if (selected) view_.SetItemIndex(*selected);
    if (videos_.empty() && OnEmptied) OnEmptied();
}

TVideoItem* VideoListEditor::Selected() const {
    const Selection rows = view_.SelectedRows();
    return rows.empty() || rows.front() >= videos_.size() ? nullptr : &videos_[rows.front()];
}

}  // namespace reelpost::app
