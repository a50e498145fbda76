#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::app {

/// What the players can show, told by the first bytes of a file, whatever its name says.
enum class MediaKind { kNone, kMp4, kFlv, kJpeg, kPng, kGif };

MediaKind DetectMediaKind(ByteSpan head);

struct ENotPublishable : EFOpenError {
    using EFOpenError::EFOpenError;
};

/// Throws `ENotPublishable`, saying that `path` `refused`, unless the stream at its start holds a video that the
/// players take or a picture. Nothing else is published or copied: a project file, which may
/// come from anyone, decides what is read.
void CheckPublishable(TFileStream& file, const Path& path, std::string_view refused = "is not published");
/// The same for a file by its name; false also when it cannot be read.
bool IsPublishable(const Path& path);

}  // namespace reelpost::app
