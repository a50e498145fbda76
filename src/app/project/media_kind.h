#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::app {

/// What a file holds, told by its first bytes, whatever its name says. The players show the first five; the others
/// are kept by a saved project.
enum class MediaKind { kNone, kMp4, kFlv, kJpeg, kPng, kGif, kOtherVideo, kOtherPicture };

MediaKind DetectMediaKind(ByteSpan head);

/// What a folder of copies is for: a published player's folder takes only what the players show, a saved project's
/// any video or picture.
enum class CopiesFor { kPublishing, kSaving };

struct ENotPublishable : EFOpenError {
    using EFOpenError::EFOpenError;
};

/// Throws `ENotPublishable`, naming `path`, unless the stream at its start holds what a folder of copies `purpose`
/// takes. Nothing else is published or copied: a project file, which may come from anyone, decides what is read.
void CheckCopiable(TFileStream& file, const Path& path, CopiesFor purpose);
/// The same for a file by its name; false also when it cannot be read.
bool IsCopiable(const Path& path, CopiesFor purpose);

}  // namespace reelpost::app
