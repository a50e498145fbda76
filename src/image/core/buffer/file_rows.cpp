#include "image/core/buffer/file_rows.h"

#include <utility>

namespace reelpost::image {

std::unique_ptr<FileRows> FileRows::Create(int row_length, int height) {
    std::unique_ptr<FileRows> rows(new FileRows(row_length, height));
    if (!rows->file_.AllocateFile("IMG", int64_t{row_length} * height)) return nullptr;
    return rows;
}

FileRows::MappedRow& FileRows::Map(int y, TRasterAccess access) {
    if (const auto found = mapped_.find(y); found != mapped_.end()) {
        if (access.Has(acWrite)) file_.AllowWrite(found->second.block);
        return found->second;
    }
    return mapped_[y] = {file_.Map(access, int64_t{y} * row_length_, row_length_)};
}

void FileRows::UnmapIfUnused(int y) {
    const auto found = mapped_.find(y);
    if (found == mapped_.end() || found->second.pins > 0 || y == current_) return;
    file_.Unmap(found->second.block);
    mapped_.erase(found);
}

uint8_t* FileRows::Row(int y, TRasterAccess access) {
    UnmapIfUnused(std::exchange(current_, y));
    return Map(y, access).block;
}

uint8_t* FileRows::Pin(int y, TRasterAccess access) {
    MappedRow& row = Map(y, access);
    ++row.pins;
    return row.block;
}

void FileRows::Unpin(int y) {
    const auto found = mapped_.find(y);
    if (found == mapped_.end() || found->second.pins == 0) return;
    --found->second.pins;
    UnmapIfUnused(y);
}

void FileRows::UnmapAll() {
    current_ = kNoRow;
    while (!mapped_.empty()) {
        file_.Unmap(mapped_.begin()->second.block);
        mapped_.erase(mapped_.begin());
    }
}

void FileRows::CopyTo(FileRows& target) {
    UnmapAll();
    target.UnmapAll();
    file_.CopyTo(target.file_, 0, int64_t{row_length_} * height_);
}

}  // namespace reelpost::image
