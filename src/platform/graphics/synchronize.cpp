#include "platform/graphics/synchronize.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/base/warning.h"

namespace reelpost::inline platform {

namespace {

struct Call {
    std::function<void()> method;
    std::exception_ptr error;
    bool done = false;
    /// Whether someone waits for it; otherwise it is the queue's to delete.
    bool waited = true;
};

std::mutex queue_mutex;
std::condition_variable call_done;
std::deque<Call*> queue;
/// Signalled when a call is queued or has run, or when waiters are woken; `wakes` counts the last two.
std::condition_variable queue_changed;
uint64_t wakes = 0;

std::thread::id MainThreadId() {
    static const std::thread::id first = std::this_thread::get_id();
    return first;
}

/// Asks the event loop to drain the queue, when there is one.
void WakeMainThread() {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

void Enqueue(Call* call) {
    {
        // Posted under the lock that the drain takes, so that the wake-up is known to come before the drain, which
        // frees it, also to tools that cannot see into Qt's own queue.
        std::lock_guard lock(queue_mutex);
        queue.push_back(call);
        WakeMainThread();
    }
    queue_changed.notify_all();
}

}  // namespace

bool IsMainThread() {
    if (QCoreApplication* application = QCoreApplication::instance())
        return QThread::currentThread() == application->thread();
    return std::this_thread::get_id() == MainThreadId();
}

void Synchronize(const std::function<void()>& method) {
    if (IsMainThread()) return method();
    Call call{method};
    Enqueue(&call);
    std::unique_lock lock(queue_mutex);
    call_done.wait(lock, [&] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
}

bool CheckSynchronize() {
    if (!IsMainThread()) return false;
    bool any = false;
    for (;;) {
        Call* call;
        {
            std::lock_guard lock(queue_mutex);
            if (queue.empty()) return any;
            call = queue.front();
            queue.pop_front();
        }
        any = true;
        try {
            call->method();
        } catch (...) {
            call->error = std::current_exception();
        }
        const bool waited = call->waited;
        if (!waited) delete call;
        {
            // A waiting caller may free its call as soon as the lock is let go.
            std::lock_guard lock(queue_mutex);
            if (waited) call->done = true;
            ++wakes;
        }
        if (waited) call_done.notify_all();
        queue_changed.notify_all();
    }
}

void WaitWhileSynchronizing(const std::function<bool()>& done) {
    const bool main = IsMainThread();
    for (;;) {
        if (main) CheckSynchronize();
        std::unique_lock lock(queue_mutex);
        // Counted before `done` is asked: a change that it misses is followed by a wake that this wait sees.
        const uint64_t seen = wakes;
        lock.unlock();
        if (done()) return;
        lock.lock();
        queue_changed.wait(lock, [&] { return wakes != seen || (main && !queue.empty()); });
    }
}

void WakeSynchronizeWaiters() {
    {
        std::lock_guard lock(queue_mutex);
        ++wakes;
    }
    queue_changed.notify_all();
}

void HandleThreadException(std::exception_ptr error) {
    Enqueue(new Call{[error] {
                         try {
                             std::rethrow_exception(error);
                         } catch (const std::exception& caught) {
                             Warn(caught.what());
                         } catch (...) {
                             Warn("A worker thread failed");
                         }
                     },
                     nullptr, false, false});
}

}  // namespace reelpost::inline platform
