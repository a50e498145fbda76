#include "movie/description/files_outside_folder.h"

#include <algorithm>
#include <array>

#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

namespace fs = std::filesystem;

/// The attributes through which elements name the files that go into a movie.
constexpr std::array<std::string_view, 2> kFileAttributes{"File", "AlphaFile"};

bool LiesIn(const Path& file, const Path& folder) {
    const Path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

void Collect(const XmlNode& node, const Path& folder, std::vector<Path>& outside) {
    for (const XmlNode::NamedValue& attribute : node.Attributes()) {
        if (attribute.value.empty() || std::ranges::find(kFileAttributes, attribute.name) == kFileAttributes.end())
            continue;
        std::error_code unresolved;
        const Path named = folder / ReplaceAll(attribute.value, "\\", "/");
        Path file = fs::weakly_canonical(named, unresolved);
        if (unresolved) file = named.lexically_normal();
        if (!LiesIn(file, folder) && std::ranges::find(outside, file) == outside.end()) outside.push_back(file);
    }
    for (const XmlNode& child : node.Children()) Collect(child, folder, outside);
}

}  // namespace

std::vector<Path> FilesOutsideFolder(const XmlNode& description, const Path& folder) {
    std::error_code unresolved;
    Path own = fs::weakly_canonical(fs::absolute(folder), unresolved);
    if (unresolved) own = fs::absolute(folder).lexically_normal();
    std::vector<Path> outside;
    Collect(description, own, outside);
    return outside;
}

}  // namespace reelpost::movie
