#include "unicode/text/file_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "platform/base/text.h"
#include "unicode/text/file_names.h"

namespace reelpost::unicode {

namespace {

constexpr int32_t kSpecialAttributes = faHidden | faSysFile | faVolumeID | faDirectory;

bool IsSelfOrParent(const Path& name) { return name == "." || name == ".."; }

int32_t AttributesOf(const Path& path, const struct stat& status) {
    int32_t attributes = S_ISDIR(status.st_mode) ? faDirectory : S_ISREG(status.st_mode) ? faArchive : faSysFile;
    if ((status.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) attributes |= faReadOnly;
    if (path.filename().native().starts_with('.') && !IsSelfOrParent(path.filename())) attributes |= faHidden;
    return attributes;
}

/// 0 outside the years 1980 to 2107, which are all that the format can hold.
int32_t DosDateTime(time_t time) {
    tm local;
    if (::localtime_r(&time, &local) == nullptr || local.tm_year < 80 || local.tm_year > 207) return 0;
    const uint32_t date = (local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday;
    return date << 16 | local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2;
}

bool MatchesWildcards(std::u16string_view name, std::u16string_view pattern) {
    size_t in_name = 0, in_pattern = 0;
    // Only the latest "*" ever needs to take more.
    size_t after_star = 0, star_end = 0;
    while (in_name < name.size()) {
        const char16_t wanted = in_pattern < pattern.size() ? pattern[in_pattern] : 0;
        if (wanted == '*') {
            after_star = ++in_pattern;
            star_end = in_name;
        } else if (wanted == '?' || wanted == name[in_name]) {
            in_name += wanted == '?' && IsHighSurrogate(name[in_name]) ? 2 : 1;
            ++in_pattern;
        } else if (after_star != 0) {
            in_pattern = after_star;
            in_name = ++star_end;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of(u'*', in_pattern) == pattern.npos;
}

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    return MatchesWildcards(name, pattern) ||
           (pattern.ends_with(u".*") && MatchesWildcards(name, pattern.substr(0, pattern.size() - 2)));
}

/// The last match comes first.
std::vector<Path> ListMatches(std::u16string_view pattern, std::error_code& error) {
    const Path folder = ToPath(WideExtractFilePath(pattern)) / ".";
    const std::u16string wanted = UpperCase(WideExtractFileName(pattern));
    std::map<std::tuple<bool, std::u16string, Path>, Path, std::greater<>> ordered;
    const auto consider = [&](const Path& name) {
        const std::u16string upper = UpperCase(ToUtf16(name.native()));
        if (MatchesPattern(upper, wanted)) ordered[{!IsSelfOrParent(name), upper, name}] = folder / name;
    };
    consider(".");
    consider("..");
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        consider(entry->path().filename());
    }
    std::vector<Path> matches;
    for (auto& match : ordered) matches.push_back(std::move(match.second));
    return matches;
}

}  // namespace

int32_t WideFileGetAttr(std::u16string_view name) {
    const Path path = ToPath(name);
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? AttributesOf(path, status) : kInvalidFileAttributes;
}

bool WideDirectoryExists(std::u16string_view name) {
    const int32_t attributes = WideFileGetAttr(name);
    return attributes != kInvalidFileAttributes && (attributes & faDirectory) != 0;
}

bool WideFileExists(std::u16string_view name) {
    // Here a real file may have "*" or "?" in its name, so the name as it stands goes first.
    const int32_t attributes = WideFileGetAttr(name);
    if (attributes != kInvalidFileAttributes) return (attributes & faDirectory) == 0;
    if (WideExtractFileName(name).find_first_of(u"*?") == name.npos) return false;
    TWideSearchRec search;
    return WideFindFirst(name, faAnyFile, search) == 0 && (search.Attr & faDirectory) == 0;
}

int WideFindFirst(std::u16string_view pattern, int32_t attributes, TWideSearchRec& search) {
    search.ExcludeAttr = kSpecialAttributes & ~attributes;
    std::error_code error;
    search.Pending = ListMatches(pattern, error);
    if (!error && !search.Pending.empty()) return WideFindNext(search);
    WideFindClose(search);
    return error ? error.value() : ENOENT;
}

int WideFindNext(TWideSearchRec& search) {
    while (!search.Pending.empty()) {
        const Path path = std::move(search.Pending.back());
        search.Pending.pop_back();
        struct stat status;
        if (::stat(path.c_str(), &status) != 0) continue;
        const int32_t attributes = AttributesOf(path, status);
        if ((attributes & search.ExcludeAttr) != 0) continue;
        search.Time = DosDateTime(status.st_mtime);
        search.Size = S_ISDIR(status.st_mode) ? 0 : status.st_size;
        search.Attr = attributes;
        search.Name = ToUtf16(path.filename().native());
        return 0;
    }
    return kNoMoreFiles;
}

void WideFindClose(TWideSearchRec& search) { search.Pending.clear(); }

}  // namespace reelpost::unicode
