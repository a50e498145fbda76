#include "image/core/streams/file_buffer.h"

#include <algorithm>

#include "image/core/settings.h"

namespace reelpost::image {

namespace {

/// Someone else may take a name between our choosing it and creating the file.
constexpr int kCreateAttempts = 8;
constexpr int64_t kCopyBlockSize = 1 << 20;

Path TempFolder() {
    if (!ImageTempFolder.empty()) return ImageTempFolder;
    std::error_code error;
    const Path folder = std::filesystem::temp_directory_path(error);
    return error ? "/tmp" : folder;
}

}  // namespace

bool TRasterFileBuffer::AllocateFile(std::string_view prefix, int64_t size) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        Close();
        try {
            file_name_ = MakeTempFileName(prefix, TempFolder());
            file_ = std::make_unique<TRasterTemporaryFileStream>(file_name_);
            file_->SetSize(size);
            return true;
        } catch (const EInOutError&) {
            continue;
        } catch (const EStreamError&) {
            break;
        }
    }
    Close();
    return false;
}

TStream& TRasterFileBuffer::File() {
    if (!file_) throw EInvalidOperation("The buffer has no temporary file");
    return *file_;
}

uint8_t* TRasterFileBuffer::Map(TRasterAccess access, int64_t position, size_t size) {
    TStream& file = File();
    auto block = std::make_unique<uint8_t[]>(size);
    if (access.Has(acRead)) {
        file.SetPosition(position);
        file.ReadBuffer(block.get(), size);
    }
    views_.push_back({position, size, access, std::move(block)});
    return views_.back().block.get();
}

int TRasterFileBuffer::IndexOfView(const uint8_t* block) const {
    const auto view = std::ranges::find(views_, block, [](const View& view) { return view.block.get(); });
    return view == views_.end() ? -1 : view - views_.begin();
}

std::vector<TRasterFileBuffer::View>::iterator TRasterFileBuffer::ViewOf(const uint8_t* block) {
    const int index = IndexOfView(block);
    if (index < 0) throw EInvalidOperation("List index out of bounds (-1)");
    return views_.begin() + index;
}

void TRasterFileBuffer::Unmap(const uint8_t* block) {
    const auto view = ViewOf(block);
    // The view outlives a failed write, so that its bytes are not lost.
    if (view->access.Has(acWrite)) {
        File().SetPosition(view->position);
        File().WriteBuffer(block, view->size);
    }
    views_.erase(view);
}

void TRasterFileBuffer::UnmapAll() {
    while (!views_.empty()) Unmap(views_.back().block.get());
}

void TRasterFileBuffer::CopyTo(TRasterFileBuffer& target, int64_t position, int64_t count) {
    if (!file_ || !target.file_ || &target == this) return;
    UnmapAll();
    target.UnmapAll();
    file_->SetPosition(position);
    target.file_->SetPosition(position);
    Bytes block(std::clamp<int64_t>(count, 0, kCopyBlockSize));
    for (; count > 0; count -= kCopyBlockSize) {
        const int64_t size = std::min(count, kCopyBlockSize);
        file_->ReadBuffer(block.data(), size);
        target.file_->WriteBuffer(block.data(), size);
    }
}

void TRasterFileBuffer::Close() {
    views_.clear();
    file_.reset();
    file_name_.clear();
}

}  // namespace reelpost::image
