#include "platform/flash/playable_files.h"

#include <QFile>

#include "platform/base/exception.h"
#include "platform/flash/flv_repacker.h"

namespace reelpost::inline platform {

namespace fs = std::filesystem;

namespace {

int64_t FileSize(const Path& file) { return static_cast<int64_t>(fs::file_size(file)); }

void RemoveIfPossible(const Path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

Path PlayableFiles::Find(const Path& file, std::stop_token stop) {
    const Version version{file, FileSize(file), fs::last_write_time(file)};
    if (DetectContainer(file) == VideoContainer::kNone) {
        if (version.size > limits_.file_size) throw EOutOfResources("The file is too large");
        return file;
    }

    const auto known = std::ranges::find(copies_, version, &Copy::source);
    if (known != copies_.end()) {
        copies_.splice(copies_.begin(), copies_, known);
    } else {
        copies_.push_front(Repack(version, std::move(stop)));
        DropOldCopies();
    }
    return copies_.front().file;
}

PlayableFiles::Copy PlayableFiles::Repack(const Version& source, std::stop_token stop) {
    if (!folder_ || !folder_->isValid()) folder_.emplace();
    if (!folder_->isValid()) throw EFCreateError(folder_->errorString().toStdString());
    const Path target = Path(QFile::encodeName(folder_->path()).toStdString()) / std::to_string(++copies_made_);
    try {
        RepackAsFlv(source.file, target, limits_.file_size, std::move(stop));
    } catch (...) {
        RemoveIfPossible(target);
        throw;
    }
    return {source, target, FileSize(target)};
}

void PlayableFiles::DropOldCopies() {
    int64_t total = 0;
    for (const Copy& copy : copies_) total += copy.size;
    for (; total > limits_.cache_size && copies_.size() > 1; copies_.pop_back()) {
        total -= copies_.back().size;
        RemoveIfPossible(copies_.back().file);
    }
}

}  // namespace reelpost::inline platform
