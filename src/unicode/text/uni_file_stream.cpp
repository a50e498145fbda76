#include "unicode/text/uni_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/flag_set.h"
#include "unicode/text/file_names.h"

namespace reelpost::unicode {

namespace {

/// What an open file says about itself. A claim and its opposite differ in the lowest bit.
enum Claim { kReads, kDeniesReading, kWrites, kDeniesWriting };
using Claims = FlagSet<Claim>;

// Each claim has a range of bytes far beyond any content, in which every holder locks one byte of its own.
// The system drops those locks when the file is closed.
constexpr off_t kClaimsStart = off_t{1} << 62;
constexpr off_t kClaimLength = off_t{1} << 54;

struct flock ClaimRange(int claim) {
    return {
        .l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = kClaimsStart + claim * kClaimLength, .l_len = kClaimLength};
}

/// False when another holder's claims rule these out. Where the file system has no locks, everything is shared.
bool Stake(int handle, Claims claims) {
    for (const Claim claim : {kReads, kDeniesReading, kWrites, kDeniesWriting}) {
        if (!claims.Has(claim)) continue;
        struct flock own = ClaimRange(claim);
        own.l_type = claims.Has(kReads) ? F_RDLCK : F_WRLCK;
        own.l_start += off_t{::getpid()} << 31 | handle;
        own.l_len = 1;
        ::fcntl(handle, F_OFD_SETLK, &own);
        struct flock opposite = ClaimRange(claim ^ 1);
        if (::fcntl(handle, F_OFD_GETLK, &opposite) == 0 && opposite.l_type != F_UNLCK) return false;
    }
    return true;
}

/// The reason given when a pipe, device or socket stands where a file is read.
constexpr int kNotAFile = ENODEV;

int Refuse(int handle, int error) {
    if (handle != kInvalidHandle) ::close(handle);
    errno = error;
    return kInvalidHandle;
}

int Open(std::u16string_view name, int flags, Claims claims) {
    // Only a file is read: a pipe would block the reader, and a device might never end. Opening without waiting
    // lets the check come first.
    const bool reads_only = (flags & O_ACCMODE) == O_RDONLY;
    const int handle = ::open(ToPath(name).c_str(), flags | O_CLOEXEC | (reads_only ? O_NONBLOCK : 0), 0666);
    if (handle < 0) return kInvalidHandle;
    struct stat status;
    if (::fstat(handle, &status) != 0) return Refuse(handle, errno);
    if (S_ISDIR(status.st_mode)) return Refuse(handle, EISDIR);
    if (!S_ISREG(status.st_mode)) return reads_only ? Refuse(handle, kNotAFile) : handle;
    if (reads_only) ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    if (!Stake(handle, claims)) return Refuse(handle, EBUSY);
    // Not O_TRUNC, which would empty a file that is in use before the refusal.
    if ((flags & O_CREAT) != 0 && ::ftruncate(handle, 0) != 0) return Refuse(handle, errno);
    return handle;
}

int OpenOrThrow(std::u16string_view name, uint16_t mode) {
    const int handle = mode == kCreate ? WideFileCreate(name) : WideFileOpen(name, mode);
    if (handle != kInvalidHandle) return handle;
    const int error = errno;
    const Path path = ToPath(WideExpandFileName(name));
    if (mode == kCreate) throw EFCreateError(FileErrorMessage("Cannot create file", path, error));
    if (error == kNotAFile) throw EFOpenError(NotAFileMessage(path));
    throw EFOpenError(FileErrorMessage("Cannot open file", path, error));
}

}  // namespace

int WideFileOpen(std::u16string_view name, uint16_t mode) {
    const uint16_t access = mode & 0x03, sharing = mode & 0xF0;
    if (access > kOpenReadWrite || sharing > kShareDenyNone) return Refuse(kInvalidHandle, EINVAL);
    Claims claims;
    claims.Set(kReads, access != kOpenWrite);
    claims.Set(kWrites, access != kOpenRead);
    claims.Set(kDeniesReading, sharing != kShareDenyWrite && sharing != kShareDenyNone);
    claims.Set(kDeniesWriting, sharing != kShareDenyRead && sharing != kShareDenyNone);
    constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    return Open(name, kFlags[access], claims);
}

int WideFileCreate(std::u16string_view name) {
    return Open(name, O_RDWR | O_CREAT, {kReads, kWrites, kDeniesReading, kDeniesWriting});
}

TUniFileStream::TUniFileStream(std::u16string_view file_name, uint16_t mode)
    : TFileStream(OpenOrThrow(file_name, mode)) {}

}  // namespace reelpost::unicode
