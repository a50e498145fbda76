#include "support/temp_folder.h"

#include <cstdlib>

namespace reelpost::test {

TempFolder::TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "reelpost-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw EInOutError("Cannot create " + pattern);
    root_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

Path TempFolder::Write(const Path& name, std::string_view content) const {
    const Path path = root_ / name;
    std::filesystem::create_directories(path.parent_path());
    TFileStream(path, fmCreate).WriteText(content);
    return path;
}

std::string TempFolder::Read(const Path& name) const { return std::string(AsText(ReadFileBytes(root_ / name))); }

}  // namespace reelpost::test
