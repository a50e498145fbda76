#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::unicode {

// A mode is one access value combined with one sharing value, or `kCreate` alone. Sharing binds only those who open
// the file through these routines, in any process: the system has no mandatory locks.
constexpr uint16_t kOpenRead = 0x00;
constexpr uint16_t kOpenWrite = 0x01;
constexpr uint16_t kOpenReadWrite = 0x02;
constexpr uint16_t kShareCompat = 0x00;  ///< As `kShareExclusive`.
constexpr uint16_t kShareExclusive = 0x10;
constexpr uint16_t kShareDenyWrite = 0x20;
constexpr uint16_t kShareDenyRead = 0x30;
constexpr uint16_t kShareDenyNone = 0x40;
constexpr uint16_t kCreate = 0xFFFF;

constexpr int kInvalidHandle = -1;

/// Both answer a file descriptor for the caller to close, or `kInvalidHandle` with the reason in `errno`.
int WideFileOpen(std::u16string_view name, uint16_t mode);
/// Creates the file or empties it, for reading and writing, shared with nobody.
int WideFileCreate(std::u16string_view name);

class TUniFileStream : public TFileStream {
public:
    /// Throws `EFOpenError` or `EFCreateError` with the file's full name and the reason.
    TUniFileStream(std::u16string_view file_name, uint16_t mode);
};

}  // namespace reelpost::unicode
