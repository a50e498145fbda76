#include "support/locations.h"

#include <algorithm>

namespace reelpost::test {

Path SourceFolder() { return REELPOST_SOURCE_DIR; }
Path BuildFolder() { return REELPOST_BUILD_DIR; }

std::vector<Path> SampleFiles(std::string_view kind) {
    std::error_code absent;
    std::filesystem::directory_iterator folder(SourceFolder().parent_path() / "shared/samples" / kind, absent);
    std::vector<Path> files(begin(folder), end(folder));
    std::ranges::sort(files);
    return files;
}

}  // namespace reelpost::test
