#include "image/views/thumbnails/raster_starter.h"

namespace reelpost::image {

TRasterStarter::TRasterStarter(std::function<void(Job)> on_finished)
    : on_finished_(std::move(on_finished)), dispatcher_(std::bind_front(&TRasterStarter::Execute, this)) {}

void TRasterStarter::Queue(Job job, int pool_size) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    pool_size_ = pool_size;
    changed_.notify_one();
}

void TRasterStarter::Execute(std::stop_token stop) {
    const auto can_start = [this] {
        // A finished loader has left the lock for good, so joining it here cannot block on that.
        loaders_.remove_if([](const Loader& loader) { return loader.finished; });
        return !queue_.empty() && loaders_.size() < pool_size_;
    };
    std::unique_lock lock(mutex_);
    while (changed_.wait(lock, stop, can_start) && !stop.stop_requested()) {
        const Job job = std::move(queue_.front());
        queue_.pop_front();
        if (job->cancel.stop_requested()) continue;
        Loader& loader = loaders_.emplace_back();
        loader.thread = std::jthread([this, job, &loader] { Load(job, loader); });
    }
}

void TRasterStarter::Load(const Job& job, Loader& loader) {
    job->result = LoadForThumbnail(job->request, job->cancel.get_token());
    on_finished_(job);
    const std::lock_guard lock(mutex_);
    loader.finished = true;
    changed_.notify_one();
}

}  // namespace reelpost::image
