#include "app/project/video_list.h"

#include <algorithm>

#include "platform/base/text.h"
#include "unicode/regex/regex.h"

namespace reelpost::app {

bool HasDriveLetter(std::u16string_view path) {
    unicode::TRegex drive;
    drive.SetExpression("^[a-z]:");
    drive.SetModifier(unicode::rmIgnoreCase, true);
    return drive.Exec(ToUtf8(path));
}

std::u16string_view FolderOf(std::u16string_view path) {
    const bool from_windows = !path.starts_with(u'/') && HasDriveLetter(path);
    return path.substr(0, path.find_last_of(from_windows ? u"/\\:" : u"/") + 1);
}

std::u16string_view FileNameOf(std::u16string_view path) { return path.substr(FolderOf(path).size()); }

TVideoItem InitVideoItem(std::u16string_view file) {
    const std::u16string name(FileNameOf(file));
    return {.File = std::u16string(file), .Title = name.substr(0, name.rfind(u'.')), .Description = name};
}

std::optional<size_t> RemoveVideos(VideoList& videos, const Selection& selected) {
    if (selected.empty()) return std::nullopt;
    VideoList kept;
    for (size_t row = 0; row < videos.size(); ++row) {
        if (!std::ranges::binary_search(selected, row)) kept.push_back(std::move(videos[row]));
    }
    videos = std::move(kept);
    if (videos.empty()) return std::nullopt;
    return std::min(selected.front(), videos.size() - 1);
}

std::optional<size_t> MoveVideoUp(VideoList& videos, const Selection& selected) {
    if (selected.empty() || selected.front() == 0) return std::nullopt;
    const size_t row = selected.front();
    std::swap(videos.at(row), videos.at(row - 1));
    return row - 1;
}

std::optional<size_t> MoveVideoDown(VideoList& videos, const Selection& selected) {
    if (selected.empty() || selected.back() + 1 >= videos.size()) return std::nullopt;
    const size_t row = selected.back();
    std::swap(videos[row], videos[row + 1]);
    return row + 1;
}

}  // namespace reelpost::app
