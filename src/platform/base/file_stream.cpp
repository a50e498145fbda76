#include "platform/base/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace reelpost::inline platform {

namespace {

int OpenFlags(TFileMode mode) {
    constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC, O_RDWR | O_CREAT | O_EXCL};
    return kFlags[mode] | O_CLOEXEC;
}

int Open(const Path& path, TFileMode mode) {
    // A pipe or a device would block the reader, or never end: only a file is read. Opening without waiting lets
    // the check come before anyone can block.
    const bool reads_only = mode == fmOpenRead;
    const int handle =
        ::open(path.c_str(), OpenFlags(mode) | (reads_only ? O_NONBLOCK : 0), mode == fmCreateNew ? 0600 : 0666);
    int error = errno;
    if (handle >= 0) {
        struct stat status;
        if (::fstat(handle, &status) != 0) return handle;
        if (S_ISREG(status.st_mode) && reads_only) ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        if (S_ISREG(status.st_mode) || (!reads_only && !S_ISDIR(status.st_mode))) return handle;
        ::close(handle);
        if (!S_ISDIR(status.st_mode)) throw EFOpenError(NotAFileMessage(path));
        error = EISDIR;
    }
    if (mode == fmCreate || mode == fmCreateNew)
        throw EFCreateError(FileErrorMessage("Cannot create file", path, error));
    throw EFOpenError(FileErrorMessage("Cannot open file", path, error));
}

/// Repeats a system call that may move only part of the bytes, until it stops making progress.
template <typename Transfer>
size_t TransferAll(size_t count, Transfer transfer) {
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = transfer(done);
        if (moved > 0) {
            done += moved;
        } else if (moved == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

}  // namespace

TFileStream::TFileStream(const Path& path, TFileMode mode) : handle_(Open(path, mode)), path_(path) {}

TFileStream::~TFileStream() {
    if (handle_ >= 0) ::close(handle_);
}

int TFileStream::Close() {
    const int result = ::close(std::exchange(handle_, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

size_t TFileStream::Read(void* buffer, size_t count) {
    return TransferAll(count,
                       [&](size_t done) { return ::read(handle_, static_cast<char*>(buffer) + done, count - done); });
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    const size_t written = TransferAll(
        count, [&](size_t done) { return ::write(handle_, static_cast<const char*>(buffer) + done, count - done); });
    if (written < count) write_error_ = errno != 0 ? errno : EIO;
    return written;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position = ::lseek(handle_, offset, kWhence[origin]);
    if (position >= 0) return position;
    if (path_.empty()) throw EStreamError("Stream seek error");
    throw EStreamError("Cannot read file \"" + path_.string() + "\". It is damaged: it points before its own start");
}

EReadError TFileStream::MissingBytes() const {
    return path_.empty() ? TStream::MissingBytes() : CutShortFileError(path_);
}

int64_t TFileStream::Size() {
    struct stat status;
    if (::fstat(handle_, &status) != 0) throw EStreamError(SysErrorMessage(errno));
    return status.st_size;
}

void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(handle_, size) != 0) {
        write_error_ = errno;
        throw EWriteError(SysErrorMessage(write_error_));
    }
    if (Position() > size) SetPosition(size);
}

Bytes ReadFileBytes(const Path& path) { return TFileStream(path, fmOpenRead).ReadToEnd(); }

void RequireReadableFile(const Path& path) { TFileStream(path, fmOpenRead); }

EReadError CutShortFileError(const Path& path) {
    return EReadError("Cannot read file \"" + path.string() +
                      "\". It ends before what it holds: it is cut short or damaged");
}

std::string FileErrorMessage(std::string_view action, const Path& path, int error) {
    return std::string(action) + " \"" + path.string() + "\". " + SysErrorMessage(error);
}

std::string NotAFileMessage(const Path& path) {
    return "Cannot open file \"" + path.string() + "\". It is not a regular file.";
}

}  // namespace reelpost::inline platform
