#include "platform/base/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <random>

#include "platform/base/number_text.h"

namespace reelpost::inline platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".reelpost-", kSuffix = ".tmp";

[[noreturn]] void FailToCreate(const Path& path, int error) {
    throw EFCreateError(FileErrorMessage("Cannot create file", path, error));
}

Path TemporaryName(const Path& folder) {
    static thread_local std::random_device random;
    return folder / (std::string(kPrefix) + IntToHex(random(), 8) + std::string(kSuffix));
}

bool IsTemporaryName(const std::string& name) {
    if (name.size() != kPrefix.size() + 8 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return false;
    return std::all_of(name.begin() + kPrefix.size(), name.end() - kSuffix.size(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool IsSameEntry(int handle, const Path& path) {
    struct stat opened, named;
    return ::fstat(handle, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

/// Marks a temporary as alive for as long as `handle` stays open. A remover may have taken a file that had just
/// been made, in the instant before its maker locked it; then the name no longer leads to it. Where the file system
/// has no locks, as some network ones have none for folders, the temporary goes unlocked: a remover cannot lock it
/// there either, and so leaves it alone.
bool Hold(int handle, const Path& path) {
    while (::flock(handle, LOCK_EX) != 0 && errno == EINTR) {
    }
    return IsSameEntry(handle, path);
}

/// A pipe or device has no content to protect, and must never be renamed over. Opening it does not wait for a
/// reader.
int OpenDevice(const Path& path) {
    const int handle = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) FailToCreate(path, errno);
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

enum class Leftover { kFile, kFolder };

/// Visits the stale temporaries of one kind in `folder`, each while its lock keeps every other caller away.
void ForEachStale(const Path& folder, Leftover kind, const std::function<void(const Path&)>& visit) {
    std::error_code absent;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, absent)) {
        const Path& path = entry.path();
        if (!IsTemporaryName(path.filename().string())) continue;
        const int handle = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0) continue;
        struct stat status;
        const bool of_kind = ::fstat(handle, &status) == 0 &&
                             (kind == Leftover::kFile ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode));
        // A live writer holds its lock until the temporary is renamed or removed.
        if (of_kind && ::flock(handle, LOCK_EX | LOCK_NB) == 0 && IsSameEntry(handle, path)) visit(path);
        ::close(handle);
    }
}

}  // namespace

AtomicFile::Opened AtomicFile::Open(const Path& requested, Options options) {
    if (!requested.has_filename()) FailToCreate(requested, ENOENT);
    struct stat existing;
    const bool follow = options.at_link == AtLink::kFollow;
    const bool exists = (follow ? ::stat(requested.c_str(), &existing) : ::lstat(requested.c_str(), &existing)) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        // Only the link goes: the rename below takes its name.
    } else if (exists && !S_ISREG(existing.st_mode)) {
        return {OpenDevice(requested), requested, {}};
    } else if (exists && options.keeps_read_only && ::access(requested.c_str(), W_OK) != 0) {
        FailToCreate(requested, errno);
    }
    const bool keeps_mode = exists && S_ISREG(existing.st_mode);

    Path target = requested;
    if (keeps_mode && follow) {
        // The file may have gone since it was looked at.
        std::error_code gone;
        target = fs::canonical(requested, gone);
        if (gone) FailToCreate(requested, gone.value());
    }
    while (true) {
        Path temporary = TemporaryName(target.parent_path());
        const int handle = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & options.permissions);
        if (handle >= 0 && !Hold(handle, temporary)) {
            ::close(handle);
            continue;
        }
        if (handle >= 0) {
            // Best effort: some file systems have no permissions.
            if (keeps_mode) ::fchmod(handle, existing.st_mode & 0777 & options.permissions);
            return {handle, target, std::move(temporary)};
        }
        if (errno != EEXIST) FailToCreate(requested, errno);
    }
}

AtomicFile::AtomicFile(const Path& target, Options options) : AtomicFile(Open(target, options)) {}

AtomicFile::AtomicFile(Opened opened)
    : TFileStream(opened.handle), target_(std::move(opened.target)), temporary_(std::move(opened.temporary)) {}

AtomicFile::~AtomicFile() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::Commit(Durability durability) {
    const auto fail = [&](int error) { throw EWriteError(FileErrorMessage("Cannot write file", target_, error)); };
    if (WriteError() != 0) fail(WriteError());
    if (temporary_.empty()) return;
    if (durability == Durability::kFlushToDisk && ::fdatasync(Handle()) != 0) fail(errno);
    // The lock lasts until the rename, or a remover could take the complete file for a stale one in between.
    const int lock = ::dup(Handle());
    // Only a file that closed without a failure may take the target's name.
    const int closed = Close();
    const int renamed = closed == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0 ? errno : 0;
    if (lock >= 0) ::close(lock);
    if (closed != 0) fail(closed);
    if (renamed != 0) fail(renamed);
    temporary_.clear();
}

void WriteFileAtomically(const Path& path, ByteSpan bytes, Durability durability, AtomicFile::Options options) {
    AtomicFile file(path, options);
    // A short write surfaces in Commit, which knows the file's name and the reason.
    static_cast<void>(file.Write(bytes.data(), bytes.size()));
    file.Commit(durability);
}

TemporaryFolder::TemporaryFolder(const Path& parent) {
    while (true) {
        path_ = TemporaryName(parent);
        if (::mkdir(path_.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;
            FailToCreate(path_, errno);
        }
        lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ < 0) {
            const int error = errno;
            ::rmdir(path_.c_str());
            FailToCreate(path_, error);
        }
        if (Hold(lock_, path_)) return;
        ::close(lock_);
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
    ::close(lock_);
}

void TemporaryFolder::Replace(const Path& target) {
    // A folder that its owner kept private stays so.
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        ::chmod(path_.c_str(), existing.st_mode & 07777);
    ExchangeFolders(path_, target);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ExchangeFolders(const Path& folder, const Path& target) {
    if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return;
    const int error = errno;
    // Some file systems refuse to exchange folders that they would rename, as an overlay does with EXDEV.
    if (error != ENOENT && error != EINVAL && error != ENOSYS && error != EXDEV) FailToCreate(target, error);
    // Nothing to exchange with, or a file system that cannot: the old entry goes first.
    std::error_code ignored;
    if (error != ENOENT) fs::remove_all(target, ignored);
    if (::rename(folder.c_str(), target.c_str()) != 0) FailToCreate(target, errno);
}

void RemoveStaleTemporaries(const Path& folder) {
    ForEachStale(folder, Leftover::kFile, [](const Path& file) { ::unlink(file.c_str()); });
}

void RemoveStaleTemporaryFolders(const Path& folder, const StaleTemporaryHandler& rescue) {
    ForEachStale(folder, Leftover::kFolder, [&](const Path& stale) {
        if (rescue && rescue(stale)) return;
        std::error_code ignored;
        fs::remove_all(stale, ignored);
    });
}

}  // namespace reelpost::inline platform
