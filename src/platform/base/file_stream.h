#pragma once

#include <filesystem>

#include "platform/base/stream.h"

namespace reelpost::inline platform {

using Path = std::filesystem::path;

enum TFileMode {
    fmOpenRead,
    fmOpenWrite,
    fmOpenReadWrite,
    fmCreate,     ///< Creates the file or empties it.
    fmCreateNew,  ///< Creates a file that only this user can read; fails when the name exists, even as a link.
};

/// An unbuffered file, so that a failed write is seen by the call that made it.
class TFileStream : public TStream {
public:
    /// Throws `EFOpenError` or `EFCreateError` with the file's name and the reason. `fmOpenRead` opens only a
    /// regular file; the other modes also open a device or a pipe.
    TFileStream(const Path& path, TFileMode mode);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

    int Handle() const { return handle_; }
    /// The `errno` of the last short write, or 0 when there was none.
    int WriteError() const { return write_error_; }

protected:
    /// Takes over an open file descriptor.
    explicit TFileStream(int handle) : handle_(handle) {}
    EReadError MissingBytes() const override;
    /// Closes the file at once, and answers the `errno` of a failure, or 0. Some file systems report a failed write
    /// only here. The stream is of no further use.
    int Close();

private:
    int handle_;
    int write_error_ = 0;
    /// Empty for a descriptor taken over.
    Path path_;
};

/// Only a regular file is read: a pipe or device in its place throws `EFOpenError` at once.
Bytes ReadFileBytes(const Path& path);
/// Throws the `EFOpenError` that reading the file would, so that a missing file is said so before its kind is
/// judged by its name.
void RequireReadableFile(const Path& path);

/// The error for a file that ends before what it holds, also when its bytes were read into memory first.
EReadError CutShortFileError(const Path& path);

/// "`action` "`path`". `reason`", the form of every message about a file.
std::string FileErrorMessage(std::string_view action, const Path& path, int error);
/// For a name that holds a pipe, a device or a socket where a file is to be read.
std::string NotAFileMessage(const Path& path);

}  // namespace reelpost::inline platform
