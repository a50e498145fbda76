#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::image {

/// A numeric file mode is `fmOpenRead`, `fmOpenWrite` or `fmOpenReadWrite` plus one of these. The system has no
/// way to keep other programs from a file, so every one of them behaves as `fmShareDenyNone`.
constexpr uint16_t fmShareCompat = 0x00, fmShareExclusive = 0x10, fmShareDenyWrite = 0x20, fmShareDenyRead = 0x30,
                   fmShareDenyNone = 0x40;
/// The numeric form of `fmCreate`.
constexpr uint16_t kCreateFileMode = 0xFFFF;

/// A file opened by a wide name. `EFOpenError` and `EFCreateError` give its full path.
class TRasterWideFileStream : public TFileStream {
public:
    TRasterWideFileStream(std::u16string_view file_name, TFileMode mode);
    TRasterWideFileStream(std::u16string_view file_name, uint16_t mode);
};

}  // namespace reelpost::image
