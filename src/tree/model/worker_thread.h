#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace reelpost::tree {

class RowPositionCache;

/// The one thread that builds the position caches of all trees, one after another.
class TWorkerThread {
public:
    TWorkerThread();
    ~TWorkerThread();

    void AddWaitingTree(RowPositionCache& cache);
    /// Takes it off the list or, if its turn has come, waits until the thread has let go of it.
    void RemoveWaitingTree(RowPositionCache& cache);

private:
    void Execute();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RowPositionCache*> waiters_;
    RowPositionCache* current_ = nullptr;
    bool terminated_ = false;
    std::thread thread_;
};

/// Starts the thread for its first user; it ends with the last. For the GUI thread only.
std::shared_ptr<TWorkerThread> AcquireWorkerThread();

}  // namespace reelpost::tree
