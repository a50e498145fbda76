#include "platform/base/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/base/exception.h"

namespace reelpost::inline platform {

namespace {

std::optional<Path> FolderFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return value;
}

Path HomeFolder() {
    if (auto home = FolderFromEnvironment("HOME")) return *home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr ? user->pw_dir : "/";
}

}  // namespace

Path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

Path ConfigFolder() { return FolderFromEnvironment("XDG_CONFIG_HOME").value_or(HomeFolder() / ".config"); }

Path TemporaryFilesFolder() {
    std::error_code absent;
    if (const char* named = std::getenv("TMPDIR"); named && *named && std::filesystem::is_directory(named, absent))
        return named;
    return "/tmp";
}

Path AbsolutePath(const Path& path) {
    std::error_code gone;
    Path absolute = std::filesystem::absolute(path, gone);
    if (gone) {
        throw EInOutError("Cannot tell where \"" + path.string() + "\" is: the current folder cannot be found. " +
                          SysErrorMessage(gone.value()));
    }
    return absolute;
}

Path DocumentsFolder() {
    constexpr std::string_view kAssignment = "XDG_DOCUMENTS_DIR=\"";
    constexpr std::string_view kHome = "$HOME/";
    std::istringstream settings;
    try {
        settings.str(std::string(AsText(ReadFileBytes(ConfigFolder() / "user-dirs.dirs"))));
    } catch (const EStreamError&) {
        // Without the file, the documents are in the usual place.
    }
    for (std::string line; std::getline(settings, line);) {
        if (!line.starts_with(kAssignment)) continue;
        const std::string value = line.substr(kAssignment.size(), line.rfind('"') - kAssignment.size());
        if (value.starts_with(kHome)) return HomeFolder() / value.substr(kHome.size());
        if (value.starts_with('/')) return value;
    }
    return HomeFolder() / "Documents";
}

}  // namespace reelpost::inline platform
