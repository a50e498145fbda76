#include "tree/model/worker_thread.h"

#include "tree/model/row_position_cache.h"

namespace reelpost::tree {

TWorkerThread::TWorkerThread() : thread_([this] { Execute(); }) {}

TWorkerThread::~TWorkerThread() {
    {
        const std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TWorkerThread::AddWaitingTree(RowPositionCache& cache) {
    const std::lock_guard lock(mutex_);
    if (std::ranges::find(waiters_, &cache) == waiters_.end()) waiters_.push_back(&cache);
    changed_.notify_all();
}

void TWorkerThread::RemoveWaitingTree(RowPositionCache& cache) {
    std::unique_lock lock(mutex_);
    std::erase(waiters_, &cache);
    changed_.wait(lock, [&] { return current_ != &cache; });
}

void TWorkerThread::Execute() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return terminated_ || !waiters_.empty(); });
        if (terminated_) return;
        RowPositionCache& cache = *waiters_.front();
        waiters_.pop_front();
        current_ = &cache;
        lock.unlock();
        cache.ValidatePositionCache();
        lock.lock();
        current_ = nullptr;
        changed_.notify_all();
    }
}

std::shared_ptr<TWorkerThread> AcquireWorkerThread() {
    static std::weak_ptr<TWorkerThread> shared_worker;
    std::shared_ptr<TWorkerThread> worker = shared_worker.lock();
    if (!worker) shared_worker = worker = std::make_shared<TWorkerThread>();
    return worker;
}

}  // namespace reelpost::tree
