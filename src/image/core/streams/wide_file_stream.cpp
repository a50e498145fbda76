#include "image/core/streams/wide_file_stream.h"

#include <cerrno>

#include "platform/base/text.h"

namespace reelpost::image {

namespace {

Path FullPath(std::u16string_view file_name) {
    std::error_code ignored;
    return std::filesystem::absolute(ToUtf8(file_name), ignored);
}

TFileMode FileModeOf(uint16_t mode, std::u16string_view file_name) {
    if (mode == kCreateFileMode) return fmCreate;
    const int access = mode & 0x03, sharing = mode & 0xF0;
    if (access > fmOpenReadWrite || sharing > fmShareDenyNone)
        throw EFOpenError(FileErrorMessage("Cannot open file", FullPath(file_name), EINVAL));
    return static_cast<TFileMode>(access);
}

}  // namespace

TRasterWideFileStream::TRasterWideFileStream(std::u16string_view file_name, TFileMode mode)
    : TFileStream(FullPath(file_name), mode) {}

TRasterWideFileStream::TRasterWideFileStream(std::u16string_view file_name, uint16_t mode)
    : TRasterWideFileStream(file_name, FileModeOf(mode, file_name)) {}

}  // namespace reelpost::image
