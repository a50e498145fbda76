#pragma once

#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace reelpost::image {

/// The running asynchronous calls of one component, each on a thread of its own.
class WorkerGroup {
public:
    ~WorkerGroup() { Wait(); }

    void Start(std::function<void()> call);
    /// Until all have ended. On one of the workers it returns at once, since that would be waiting for itself.
    void Wait();
    bool IsCurrentThread() const;

private:
    /// Forgets those that have ended. The lock is held.
    void DropFinished();

    std::mutex mutex_;
    std::vector<std::shared_future<void>> workers_;
};

}  // namespace reelpost::image
