#include "platform/graphics/synchronize.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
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
    // Posted under the lock that the drain takes, so that the wake-up is known to come before the drain, which
    // frees it, also to tools that cannot see into Qt's own queue.
    std::lock_guard lock(queue_mutex);
    queue.push_back(call);
    WakeMainThread();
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
        if (!call->waited) {
            delete call;
            continue;
        }
        {
            std::lock_guard lock(queue_mutex);
            call->done = true;
        }
        call_done.notify_all();
    }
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
