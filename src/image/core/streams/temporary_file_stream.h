#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::image {

/// A new file that only this user can read. Its name is removed at once, so that the system frees the space when
/// the stream closes, even if the program crashes.
class TRasterTemporaryFileStream : public TFileStream {
public:
    /// Throws `EInOutError`, also when anything of that name exists.
    explicit TRasterTemporaryFileStream(const Path& file_name);
};

/// A name of the form "PREFIX-0123ABCD.tmp" that is free in `folder` at this moment.
Path MakeTempFileName(std::string_view prefix, const Path& folder);

}  // namespace reelpost::image
