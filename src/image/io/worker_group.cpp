#include "image/io/worker_group.h"

namespace reelpost::image {
namespace {

thread_local const WorkerGroup* current_group = nullptr;

}  // namespace

void WorkerGroup::Start(std::function<void()> call) {
    const std::lock_guard lock(mutex_);
    DropFinished();
    workers_.push_back(std::async(std::launch::async, [this, call = std::move(call)] {
        current_group = this;
        call();
    }));
}

void WorkerGroup::Wait() {
    if (IsCurrentThread()) return;
    std::unique_lock lock(mutex_);
    for (DropFinished(); !workers_.empty(); DropFinished()) {
        const std::shared_future<void> worker = workers_.front();
        lock.unlock();
        worker.wait();
        lock.lock();
    }
}

bool WorkerGroup::IsCurrentThread() const { return current_group == this; }

void WorkerGroup::DropFinished() {
    std::erase_if(workers_, [](const auto& worker) {
        return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

}  // namespace reelpost::image
