#pragma once

#include <memory>

#include "image/core/streams/access.h"
#include "image/core/streams/temporary_file_stream.h"

namespace reelpost::image {

/// A temporary file that lends pieces of itself, called views, as blocks of memory.
/// Errors of the file pass to the caller as `EStreamError`.
class TRasterFileBuffer {
public:
    /// Replaces the file by one of `size` zeros in `ImageTempFolder`. After a failure there is no file.
    [[nodiscard]] bool AllocateFile(std::string_view prefix, int64_t size);
    bool IsAllocated() const { return file_ != nullptr; }
    const Path& FileName() const { return file_name_; }
    void SetFileSize(int64_t size) { File().SetSize(size); }

    /// A block of `size` bytes, zero unless `access` reads. Throws `EInvalidOperation` when there is no file.
    uint8_t* Map(TRasterAccess access, int64_t position, size_t size);
    /// Has a view written back although it was mapped for reading only.
    void AllowWrite(const uint8_t* block) { ViewOf(block)->access.Include(acWrite); }
    /// Ends a view, writing it back if its access writes. Throws `EInvalidOperation` for any other block.
    void Unmap(const uint8_t* block);
    /// Ends a view without writing it back.
    void Discard(const uint8_t* block) { views_.erase(ViewOf(block)); }
    /// Ends the views, the newest first.
    void UnmapAll();
    /// -1 when the block is not a view's.
    int IndexOfView(const uint8_t* block) const;

    /// Ends the views of both buffers and copies bytes to the same place in `target`. Needs a file in both.
    void CopyTo(TRasterFileBuffer& target, int64_t position, int64_t count);

    /// Drops the views and deletes the file.
    void Close();

private:
    struct View {
        int64_t position;
        size_t size;
        TRasterAccess access;
        std::unique_ptr<uint8_t[]> block;
    };

    TStream& File();
    std::vector<View>::iterator ViewOf(const uint8_t* block);

    std::unique_ptr<TRasterTemporaryFileStream> file_;
    Path file_name_;
    std::vector<View> views_;
};

}  // namespace reelpost::image
