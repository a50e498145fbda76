#pragma once

#include <QTemporaryDir>
#include <list>
#include <optional>
#include <stop_token>

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

struct PlayableLimits {
    /// Ruffle holds a whole file in memory, so a larger video is cut short here and any other file refused.
    int64_t file_size = 96 << 20;
    /// The repacked videos used longest ago are deleted beyond this.
    int64_t cache_size = 512 << 20;
};

/// Finds what to hand to Ruffle for a file. Ruffle plays no MP4, and no FLV whose metadata is incomplete, so each
/// video is repacked into a temporary folder, once for each version of the file. For one thread at a time.
class PlayableFiles {
public:
    explicit PlayableFiles(PlayableLimits limits = {}) : limits_(limits) {}

    /// `file` itself or its repacked copy. Throws when there is neither.
    Path Find(const Path& file, std::stop_token stop = {});

private:
    struct Version {
        Path file;
        int64_t size;
        std::filesystem::file_time_type modified;

        bool operator==(const Version&) const = default;
    };
    struct Copy {
        Version source;
        Path file;
        int64_t size;
    };

    Copy Repack(const Version& source, std::stop_token stop);
    void DropOldCopies();

    PlayableLimits limits_;
    std::optional<QTemporaryDir> folder_;
    /// The most recently used comes first.
    std::list<Copy> copies_;
    int copies_made_ = 0;
};

}  // namespace reelpost::inline platform
