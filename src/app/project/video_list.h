#pragma once

#include <optional>
#include <string>
#include <vector>

namespace reelpost::app {

struct TVideoItem {
    std::u16string File;
    std::u16string Title;
    std::u16string Description;
    /// Empty when there is none.
    std::u16string Poster;

    bool operator==(const TVideoItem&) const = default;
};

/// A video titled and described by its file name.
TVideoItem InitVideoItem(std::u16string_view file);

/// The two halves of a path; the folder keeps its trailing separator. A path that a project brought from Windows
/// is also split at "\".
std::u16string_view FileNameOf(std::u16string_view path);
std::u16string_view FolderOf(std::u16string_view path);
bool HasDriveLetter(std::u16string_view path);

/// The videos in playing order.
using VideoList = std::vector<TVideoItem>;

/// Row numbers in ascending order.
using Selection = std::vector<size_t>;

// The editing commands of a list. Each answers the row to select next, or nothing when it changed nothing or
// left the list empty.

std::optional<size_t> RemoveVideos(VideoList& videos, const Selection& selected);
/// Moves the first selected row.
std::optional<size_t> MoveVideoUp(VideoList& videos, const Selection& selected);
/// Moves the last selected row.
std::optional<size_t> MoveVideoDown(VideoList& videos, const Selection& selected);

}  // namespace reelpost::app
