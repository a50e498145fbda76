#include "image/core/support/directories.h"

namespace reelpost::image {

bool DirectoryPresent(const Path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

void CreateDirectoryPath(const Path& directory) {
    const Path trimmed = directory.has_filename() ? directory : directory.parent_path();
    if (DirectoryPresent(trimmed)) return;
    if (!trimmed.has_parent_path()) throw Exception("Cannot Create Directory");
    std::error_code ignored;
    std::filesystem::create_directories(trimmed, ignored);
}

}  // namespace reelpost::image
