#include "image/core/streams/temporary_file_stream.h"

#include <cstdio>
#include <random>

namespace reelpost::image {

TRasterTemporaryFileStream::TRasterTemporaryFileStream(const Path& file_name) try
    : TFileStream(file_name, fmCreateNew) {
    std::error_code ignored;
    std::filesystem::remove(file_name, ignored);
} catch (const EFCreateError&) {
    throw EInOutError("Unable to create " + file_name.string());
}

Path MakeTempFileName(std::string_view prefix, const Path& folder) {
    std::random_device random;
    while (true) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%08X.tmp", random() % 0x7FFFFFFF);
        Path name = folder / (std::string(prefix) + suffix);
        std::error_code ignored;
        if (!exists(symlink_status(name, ignored))) return name;
    }
}

}  // namespace reelpost::image
