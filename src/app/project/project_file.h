#pragma once

#include "app/project/outcome.h"
#include "app/project/project.h"

namespace reelpost::app {

/// With `copy_media`, videos and posters are copied into the folder NAME_files beside the file and stored by
/// relative paths. Answers the copies that failed; throws when the file itself cannot be written.
[[nodiscard]] FailedFiles SaveProjectFile(const Project& project, const Path& path, bool copy_media,
                                          const ProgressHandler& on_progress = {});

/// Nothing when there is no such file. Anything wrong with its content throws, so no project is ever half read.
std::optional<Project> LoadProjectFile(const Path& path);
Project ParseProjectFile(std::string_view content, const Path& project_folder);

/// An absolute path, of this system or with a drive letter, stays as it is; any other starts at the folder.
std::u16string ResolveProjectPath(std::u16string_view path, const Path& project_folder);

}  // namespace reelpost::app
