#include "app/project/media_folder.h"

#include <unistd.h>

#include <algorithm>

#include "app/project/media_kind.h"
#include "platform/base/atomic_file.h"
#include "platform/base/file_copy.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSampleSize = 4096;

/// The one spelling of a file's path.
Path Identity(const Path& path) {
    std::error_code error;
    Path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved;
}

bool IsSameFile(const Path& a, const Path& b) {
    std::error_code absent;
    return fs::equivalent(a, b, absent);
}

/// The first and last bytes tell apart two files that merely share their size and time.
Bytes Sample(const Path& path) {
    TFileStream file(path, fmOpenRead);
    const int64_t count = std::min(file.Size(), kSampleSize);
    Bytes sample = file.ReadBytes(count);
    file.Seek(-count, soEnd);
    const Bytes tail = file.ReadBytes(count);
    sample.insert(sample.end(), tail.begin(), tail.end());
    return sample;
}

bool IsUpToDate(const Path& copy, const Path& source) {
    try {
        return fs::file_size(copy) == fs::file_size(source) &&
               fs::last_write_time(copy) == fs::last_write_time(source) && Sample(copy) == Sample(source);
    } catch (const std::runtime_error&) {
        return false;
    }
}

/// Earlier versions gave every copy the usual permissions, whatever its source's.
bool IsNoWiderThan(const Path& copy, const Path& source) {
    std::error_code copy_absent, source_absent;
    const fs::perms extra =
        fs::status(copy, copy_absent).permissions() & ~fs::status(source, source_absent).permissions();
    return !copy_absent && !source_absent && extra == fs::perms::none;
}

/// A copy's name goes into the play list and the project file, which can carry only what XML allows: a name that
/// lost a character there would lead nowhere.
std::string CopyName(std::u16string_view file_name) {
    std::u16string name(file_name);
    std::ranges::replace_if(
        name, [](char16_t c) { return c >= 0xFFFE || (c < u' ' && c != u'\t' && c != u'\n' && c != u'\r'); }, u'_');
    return ToUtf8(name);
}

int64_t SizeOrZero(const Path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

Path ToPath(std::u16string_view text) { return ToUtf8(text); }

bool IsExistingFile(std::u16string_view path) {
    std::error_code absent;
    return fs::is_regular_file(ToPath(path), absent);
}

FailedFiles MissingPosters(const VideoList& videos, std::string_view consequence) {
    FailedFiles missing;
    for (const TVideoItem& video : videos) {
        if (!video.Poster.empty() && !IsExistingFile(video.Poster)) {
            missing.push_back({ToPath(video.Poster), "The poster \"" + ToUtf8(video.Poster) + "\" of \"" +
                                                         ToUtf8(video.Title) +
                                                         "\" is missing: " + std::string(consequence)});
        }
    }
    return missing;
}

MediaFolder::MediaFolder(Path folder, const VideoList& videos, const std::vector<Path>& other_outputs)
    : folder_(std::move(folder)) {
    std::map<Path, size_t> known;
    for (const TVideoItem& video : videos) {
        AddSource(video.File, known);
        if (IsExistingFile(video.Poster)) AddSource(video.Poster, known);
    }
    for (const Path& output : other_outputs) {
        if (IsSameFile(output.parent_path(), folder_)) Claim(output.filename());
    }
    NameCopies();
}

void MediaFolder::AddSource(const std::u16string& file, std::map<Path, size_t>& known) {
    const Path source = ToPath(file);
    const Path identity = Identity(source);
    const auto [entry, is_new] = known.try_emplace(identity, copies_.size());
    copy_of_.try_emplace(file, entry->second);
    if (!is_new) return;
    // A link elsewhere may lead to a file in the folder, which must not be overwritten either.
    for (const std::string& name : {CopyName(FileNameOf(file)), CopyName(ToUtf16(identity.filename().string()))}) {
        if (IsExistingFile(file) && IsSameFile(source, folder_ / name)) return copies_.push_back({source, name, true});
    }
    copies_.push_back({source, CopyName(FileNameOf(file))});
}

void MediaFolder::NameCopies() {
    // A file that is missing from the folder keeps its name too, or another's copy would pass for it.
    const auto at_home = [&](const Copy& copy) {
        return copy.in_place || IsSameFile(copy.source.parent_path(), folder_);
    };
    for (const Copy& copy : copies_) {
        if (at_home(copy)) Claim(copy.name);
    }
    std::vector<Copy*> displaced;
    for (Copy& copy : copies_) {
        if (!at_home(copy) && !Claim(copy.name)) displaced.push_back(&copy);
    }
    std::map<std::string, int> last_number;
    for (Copy* copy : displaced) {
        const Path wanted = copy->name;
        int& number = last_number.try_emplace(copy->name, 1).first->second;
        do {
            copy->name = wanted.stem().string() + "-" + std::to_string(++number) + wanted.extension().string();
        } while (!Claim(copy->name));
    }
}

bool MediaFolder::Claim(const std::string& name) {
    // Writing to a link would replace a file somewhere else.
    std::error_code absent;
    return taken_names_.insert(UpperCase(ToUtf16(name))).second && !fs::is_symlink(folder_ / name, absent);
}

std::string MediaFolder::NameOf(const std::u16string& file) const {
    const auto entry = copy_of_.find(file);
    return entry != copy_of_.end() ? copies_[entry->second].name : "";
}

FailedFiles MediaFolder::CopyFiles(const ProgressHandler& on_progress) const {
    std::error_code reported_by_the_copies;
    fs::create_directories(folder_, reported_by_the_copies);
    RemoveStaleTemporaries(folder_);

    std::vector<const Copy*> due;
    for (const Copy& copy : copies_) {
        if (!copy.in_place && !IsCurrent(copy, CopiesFor::kPublishing)) due.push_back(&copy);
    }
    return CopyDue(due, folder_, on_progress, /*staging=*/false);
}

bool MediaFolder::IsCurrent(const Copy& copy, CopiesFor purpose) const {
    const Path current = folder_ / copy.name;
    return IsUpToDate(current, copy.source) && IsNoWiderThan(current, copy.source) && IsCopiable(copy.source, purpose);
}

FailedFiles MediaFolder::CopyFilesInto(const Path& staging, const ProgressHandler& on_progress,
                                       const std::set<Path>& earlier_copies) const {
    std::vector<const Copy*> due;
    for (const Copy& copy : copies_) {
        const Path current = folder_ / copy.name;
        // A copy is never changed in place, so the old folder and the new may share it.
        const bool linked = (copy.in_place || IsCurrent(copy, CopiesFor::kSaving)) &&
                            ::link(current.c_str(), (staging / copy.name).c_str()) == 0;
        if (!linked) due.push_back(&copy);
    }
    FailedFiles failures = CopyDue(due, staging, on_progress, /*staging=*/true);
    KeepTheRestIn(staging, earlier_copies);
    return failures;
}

void MediaFolder::KeepTheRestIn(const Path& staging, const std::set<Path>& earlier_copies) const {
    // Our own temporaries, and the record of a save in progress, go with the old folder.
    constexpr std::string_view kOurs = ".reelpost-";
    std::error_code absent;
    if (!fs::is_directory(folder_, absent)) return;
    std::set<Path> copied;
    for (const Copy& copy : copies_) copied.insert(copy.name);
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder_, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        const Path name = entry->path().lexically_relative(folder_);
        if (entry.depth() == 0 &&
            (copied.contains(name) || earlier_copies.contains(name) || name.string().starts_with(kOurs))) {
            entry.disable_recursion_pending();
            continue;
        }
        const bool is_folder = entry->symlink_status().type() == fs::file_type::directory;
        if (is_folder) {
            fs::create_directory(staging / name, entry->path(), error);
        } else if (::link(entry->path().c_str(), (staging / name).c_str()) != 0) {
            error = std::error_code(errno, std::generic_category());
        }
        if (error) throw EFCreateError(FileErrorMessage("Cannot keep file", entry->path(), error.value()));
    }
    // A folder that cannot be read through would lose what it holds.
    if (error) throw EFCreateError(FileErrorMessage("Cannot keep the files of", folder_, error.value()));
}

FailedFiles MediaFolder::CopyDue(const std::vector<const Copy*>& due, const Path& into,
                                 const ProgressHandler& on_progress, bool staging) const {
    int64_t total = 0, done = 0;
    for (const Copy* copy : due) total += SizeOrZero(copy->source);
    const auto advance = [&](int64_t bytes) {
        done += bytes;
        if (on_progress) on_progress(done, total);
    };

    FailedFiles failures;
    for (const Copy* copy : due) {
        const auto check = [&](TFileStream& source) {
            CheckCopiable(source, copy->source, staging ? CopiesFor::kSaving : CopiesFor::kPublishing);
        };
        try {
            CopyFileAtomically(copy->source, into / copy->name, advance, check);
        } catch (const ENotPublishable& error) {
            // A copy that an earlier version of the program made of such a file must not stay to be uploaded.
            std::error_code ignored;
            fs::remove(into / copy->name, ignored);
            failures.push_back({copy->source, error.what()});
        } catch (const EStreamError& error) {
            const bool source_failed = dynamic_cast<const EFOpenError*>(&error) != nullptr ||
                                       dynamic_cast<const EReadError*>(&error) != nullptr;
            if (staging && !source_failed) throw;
            // The copy that the folder holds may be the last of a file that is gone: it stays, as it would
            // without the new folder.
            if (staging) static_cast<void>(::link((folder_ / copy->name).c_str(), (into / copy->name).c_str()));
            failures.push_back({copy->source, error.what()});
        }
    }
    return failures;
}

}  // namespace reelpost::app
