#pragma once

#include "app/project/video_list.h"
#include "unicode/controls/glyph_buttons.h"
#include "unicode/controls/list_view.h"

namespace reelpost::app {

/// Shows a list of videos in a list view, and lets buttons remove and reorder them.
class VideoListEditor {
public:
    struct Buttons {
        unicode::TUniBitBtn *add, *remove, *up, *down;
    };

    /// The add button only gets its icon; what it does is the window's business.
    VideoListEditor(VideoList& videos, unicode::TUniListView& view, Buttons buttons);
    VideoListEditor(const VideoListEditor&) = delete;

    /// Shows the open dialog. `any_file` is the description of its last filter.
    VideoList AskForVideos(std::u16string_view any_file) const;
    /// Selects the last of them.
    void Append(const VideoList& videos);
    /// For when the list has changed by other means.
    void ShowRows(std::optional<size_t> selected);
    /// The first selected video, if any.
    TVideoItem* Selected() const;

    /// Fired when the last video has gone.
    std::function<void()> OnEmptied;

private:
    VideoList& videos_;
    unicode::TUniListView& view_;
};

}  // namespace reelpost::app
