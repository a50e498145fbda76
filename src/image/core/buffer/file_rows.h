#pragma once

#include <map>

#include "image/core/streams/file_buffer.h"

namespace reelpost::image {

/// The rows of an image in a temporary file, top row first. One current row is in memory, and any pinned ones.
/// A row is never mapped twice, so no copy of it can overwrite a newer one.
class FileRows {
public:
    /// Null when no file can be had.
    static std::unique_ptr<FileRows> Create(int row_length, int height);

    /// Makes `y` the current row, which ends the one before.
    uint8_t* Row(int y, TRasterAccess access);
    /// The row stays until each `Pin` has met its `Unpin`.
    uint8_t* Pin(int y, TRasterAccess access);
    void Unpin(int y);
    void UnmapAll();

    /// `target` must have the same size.
    void CopyTo(FileRows& target);

private:
    struct MappedRow {
        uint8_t* block;
        int pins = 0;
    };
    static constexpr int kNoRow = -1;

    FileRows(int row_length, int height) : row_length_(row_length), height_(height) {}

    MappedRow& Map(int y, TRasterAccess access);
    void UnmapIfUnused(int y);

    int row_length_;
    int height_;
    TRasterFileBuffer file_;
    std::map<int, MappedRow> mapped_;
    int current_ = kNoRow;
};

}  // namespace reelpost::image
