#include "platform/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/base/number_text.h"

namespace reelpost::inline platform {

namespace {

[[noreturn]] void FailToCreate(const Path& path, int error) {
    throw EFCreateError(FileErrorMessage("Cannot create file", path, error));
}

}  // namespace

AtomicFile::Opened AtomicFile::Open(const Path& requested) {
    if (!requested.has_filename()) FailToCreate(requested, ENOENT);
    struct stat existing;
    const bool exists = ::stat(requested.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or pipe has no content to protect, and must never be renamed over.
        const int handle = ::open(requested.c_str(), O_WRONLY | O_CLOEXEC);
        if (handle < 0) FailToCreate(requested, errno);
        return {handle, requested, {}};
    }
    if (exists && ::access(requested.c_str(), W_OK) != 0) FailToCreate(requested, errno);

    const Path target = exists ? std::filesystem::canonical(requested) : requested;
    std::random_device random;
    while (true) {
        Path temporary = target.parent_path() / (".reelpost-" + IntToHex(random(), 8) + ".tmp");
        const int handle = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) {
            // Best effort: some file systems have no permissions.
            if (exists) ::fchmod(handle, existing.st_mode & 0777);
            return {handle, target, std::move(temporary)};
        }
        if (errno != EEXIST) FailToCreate(requested, errno);
    }
}

AtomicFile::AtomicFile(const Path& target) : AtomicFile(Open(target)) {}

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
    // Only a file that closed without a failure may take the target's name.
    if (const int error = Close(); error != 0) fail(error);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    temporary_.clear();
}

void WriteFileAtomically(const Path& path, ByteSpan bytes, Durability durability) {
    AtomicFile file(path);
    // A short write surfaces in Commit, which knows the file's name and the reason.
    static_cast<void>(file.Write(bytes.data(), bytes.size()));
    file.Commit(durability);
}

}  // namespace reelpost::inline platform
