#pragma once

#include <stop_token>

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

enum class VideoContainer { kNone, kFlv, kMp4 };

/// Tells by a file's first bytes. MP4 stands for its relatives MOV, M4V and F4V too. Throws `EFOpenError`.
VideoContainer DetectContainer(const Path& file);

/// Copies the picture and sound of an FLV or MP4 into a new FLV without re-encoding, and ends it once about
/// `size_limit` bytes are written. Sound that FLV cannot hold is left out; such a picture, or one that the player
/// cannot decode, like any other failure, throws `EConvertError`, whose message says why. Throws `EAbort` when stopped.
void RepackAsFlv(const Path& source, const Path& target, int64_t size_limit, std::stop_token stop = {});

}  // namespace reelpost::inline platform
