#pragma once

#include <functional>

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

enum class Durability {
    kFlushToDisk,  ///< The new content survives a power cut. For what cannot be made again.
    kCached,       ///< Safe against failures of this program only. For large copies and previews.
};

enum class AtLink {
    kFollow,   ///< Replaces the file that a link at the name leads to: the user's own arrangement.
    kReplace,  ///< Puts a file in the link's place, so that nothing is written outside the folder.
};

/// A file written under a temporary name beside its target, which it replaces only at `Commit`.
/// Destroyed without a commit, it leaves the target as it was; a killed program leaves the temporary, which
/// `RemoveStaleTemporaries` recognises.
class AtomicFile : public TFileStream {
public:
    struct Options {
        AtLink at_link = AtLink::kFollow;
        /// The new file's permission bits never exceed these. An existing file keeps its own within them.
        unsigned permissions = 0777;
        /// A read-only file at the name is one that its owner protected. A copy that took its source's read-only
        /// permissions is not, and must give way to the next copy.
        bool keeps_read_only = true;
    };

    /// Throws `EFCreateError`. A pipe or device at the name is written to directly, without waiting for a reader.
    explicit AtomicFile(const Path& target) : AtomicFile(target, Options{}) {}
    AtomicFile(const Path& target, Options options);
    ~AtomicFile() override;

    /// Throws `EWriteError` when this, or any earlier write, failed.
    void Commit(Durability durability = Durability::kFlushToDisk);

private:
    struct Opened {
        int handle;
        Path target;
        Path temporary;
    };
    static Opened Open(const Path& target, Options options);
    explicit AtomicFile(Opened opened);

    Path target_;
    Path temporary_;  ///< Empty once there is nothing to rename or remove.
};

void WriteFileAtomically(const Path& path, ByteSpan bytes, Durability durability = Durability::kFlushToDisk,
                         AtomicFile::Options options = {});

/// A folder built under a temporary name beside its target, and put in the target's place only at `Replace`.
/// Destroyed, it removes whatever still bears its temporary name.
class TemporaryFolder {
public:
    /// Throws `EFCreateError`.
    explicit TemporaryFolder(const Path& parent);
    TemporaryFolder(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const Path& Name() const { return path_; }
    /// Takes the place of `target` in one step; what was there, a folder with all it holds or a link, is removed.
    /// A folder that was there gives its permissions. Throws `EFCreateError`.
    void Replace(const Path& target);
    /// Leaves the folder, when destroyed, to a later `RemoveStaleTemporaries`, whose `rescue` may finish the work.
    void Keep() { path_.clear(); }

private:
    Path path_;
    int lock_;
};

/// Puts `folder` in the place of `target` in one step. What was at `target`, a folder with all it holds or a link,
/// ends up under the name `folder`. Throws `EFCreateError`.
void ExchangeFolders(const Path& folder, const Path& target);

/// Answers whether it took care of a stale temporary itself, which is then left alone.
using StaleTemporaryHandler = std::function<bool(const Path& temporary)>;

/// Removes the temporary files that killed writers left in `folder`. One in use by a live writer stays, and so does
/// every temporary folder: a stopped save keeps in one the copies that its project file names, which only the
/// folder's maker knows how to finish.
void RemoveStaleTemporaries(const Path& folder);

/// Removes the temporary folders that stopped makers left in `folder`, for the maker that knows them. One in use
/// stays. `rescue` sees each stale one first, while no other caller can.
void RemoveStaleTemporaryFolders(const Path& folder, const StaleTemporaryHandler& rescue);

}  // namespace reelpost::inline platform
