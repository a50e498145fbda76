#pragma once

#include <condition_variable>
#include <deque>
#include <list>
#include <thread>

#include "image/views/thumbnails/image_entry.h"
#include "image/views/thumbnails/thumbnail_source.h"

namespace reelpost::image {

/// One background load. It is bound to its entry, wherever that moves in the list.
struct LoadJob {
    /// Only for the GUI thread, and only while the job is not cancelled.
    StoredEntry* entry;
    LoadRequest request;
    std::stop_source cancel;
    std::optional<LoadedImage> result;
};

/// The dispatcher of background loads: a thread that gives each queued job a worker, as far as the pool allows.
class TRasterStarter {
public:
    using Job = std::shared_ptr<LoadJob>;

    /// `on_finished` runs on the worker.
    explicit TRasterStarter(std::function<void(Job)> on_finished);

    /// A job that is cancelled before its turn is dropped.
    void Queue(Job job, int pool_size);

private:
    struct Loader {
        bool finished = false;
        std::jthread thread;
    };

    void Execute(std::stop_token stop);
    void Load(const Job& job, Loader& loader);

    std::function<void(Job)> on_finished_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Job> queue_;
    size_t pool_size_ = 1;
    // In this order, so that destruction first joins the dispatcher and then the loaders.
    std::list<Loader> loaders_;
    std::jthread dispatcher_;
};

}  // namespace reelpost::image
