#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::image {

bool DirectoryPresent(const Path& path);

/// Creates a directory and its missing parents. Throws for an empty path, or a bare name that does not exist yet;
/// any other failure shows when the directory is used.
void CreateDirectoryPath(const Path& directory);

}  // namespace reelpost::image
