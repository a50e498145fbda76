#pragma once

#include <map>
#include <set>

#include "app/project/media_kind.h"
#include "app/project/outcome.h"
#include "app/project/video_list.h"

namespace reelpost::app {

/// A path for the file system from one that the user chose or a project file holds.
Path ToPath(std::u16string_view text);
bool IsExistingFile(std::u16string_view path);

/// A failure for each poster that a video names and that does not exist, followed by its `consequence`.
FailedFiles MissingPosters(const VideoList& videos, std::string_view consequence);

/// The folder that receives copies of a list's videos and existing posters.
///
/// Each copy has its file's name unless another file has the better claim: one that already lies in the folder,
/// or else one listed earlier. The same file, under whatever paths, is copied once.
class MediaFolder {
public:
    /// No copy will replace one of `other_outputs`.
    MediaFolder(Path folder, const VideoList& videos, const std::vector<Path>& other_outputs);

    /// The name of a listed file's copy; empty for a poster that does not exist.
    std::string NameOf(const std::u16string& file) const;

    /// Creates the folder and the copies that are missing or out of date. Only videos and pictures that the players
    /// show are copied: the others are among the failures. A killed copy's temporary goes with the next call.
    [[nodiscard]] FailedFiles CopyFiles(const ProgressHandler& on_progress) const;

    /// Puts every copy into `staging`, an empty folder that is to replace the folder, linking the copies that the
    /// folder already holds up to date. Only videos and pictures are copied: the others are among the failures.
    /// A copy that cannot be written throws, so that the folder is not replaced
    /// by one that lacks it; a source that cannot be read is among the failures, and the folder's copy of it stays.
    /// The folder's other files and folders stay too, but for the `earlier_copies`, named as in the folder.
    [[nodiscard]] FailedFiles CopyFilesInto(const Path& staging, const ProgressHandler& on_progress,
                                            const std::set<Path>& earlier_copies) const;

private:
    struct Copy {
        Path source;
        std::string name;
        bool in_place = false;
    };

    void AddSource(const std::u16string& file, std::map<Path, size_t>& known);
    FailedFiles CopyDue(const std::vector<const Copy*>& due, const Path& into, const ProgressHandler& on_progress,
                        bool staging) const;
    /// Links into `staging` the files and folders of the folder that no copy replaces and that are not among the
    /// `earlier_copies`: the user's own.
    void KeepTheRestIn(const Path& staging, const std::set<Path>& earlier_copies) const;
    void NameCopies();
    /// The folder holds an up-to-date copy of a file that it takes for `purpose`, and it is no more readable than
    /// its source.
    bool IsCurrent(const Copy& copy, CopiesFor purpose) const;
    bool Claim(const std::string& name);

    Path folder_;
    std::vector<Copy> copies_;
    std::map<std::u16string, size_t> copy_of_;
    /// Upper-cased: the folder may end up on a server that ignores case.
    std::set<std::u16string> taken_names_;
};

}  // namespace reelpost::app
