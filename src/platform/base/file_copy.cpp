#include "platform/base/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/atomic_file.h"

namespace reelpost::inline platform {

namespace {

constexpr int64_t kStep = 8 << 20;

/// Copies in the kernel where the file systems allow it. Whatever it refuses goes the plain way, which also
/// finds the reason of a real failure.
int64_t CopyStep(TFileStream& source, TFileStream& target, int64_t count) {
    const ssize_t copied = ::copy_file_range(source.Handle(), nullptr, target.Handle(), nullptr, count, 0);
    if (copied > 0) return copied;
    target.CopyFrom(source, count);
    return count;
}

}  // namespace

void CopyFileAtomically(const Path& source, const Path& target, const std::function<void(int64_t)>& on_progress,
                        const SourceCheck& check) {
    // Only a regular file opens: a pipe would block, and a device may never end. What is copied is what was checked.
    TFileStream original(source, fmOpenRead);
    struct stat status;
    if (::fstat(original.Handle(), &status) != 0)
        throw EFOpenError(FileErrorMessage("Cannot open file", source, errno));
    if (check) {
        check(original);
        original.SetPosition(0);
    }

    AtomicFile copy(target, {.at_link = AtLink::kReplace,
                             .permissions = static_cast<unsigned>(status.st_mode & 0777),
                             .keeps_read_only = false});
    try {
        for (int64_t left = status.st_size; left > 0;) {
            const int64_t copied = CopyStep(original, copy, std::min(left, kStep));
            left -= copied;
            if (on_progress) on_progress(copied);
        }
    } catch (const EReadError&) {
        throw EReadError(FileErrorMessage("Cannot read file", source, EIO));
    } catch (const EWriteError&) {
        throw EWriteError(FileErrorMessage("Cannot write file", target, copy.WriteError()));
    }
    const timespec times[] = {{0, UTIME_OMIT}, status.st_mtim};
    ::futimens(copy.Handle(), times);
    copy.Commit(Durability::kCached);
}

}  // namespace reelpost::inline platform
