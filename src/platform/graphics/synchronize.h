#pragma once

#include <exception>
#include <functional>

namespace reelpost::inline platform {

// Worker threads run code on the GUI thread through a queue of their own. The GUI thread drains it from its event
// loop, and whenever it waits for a worker it drains it itself: a worker blocked in `Synchronize` must always be
// able to finish.

/// The thread of the application object, or without one the thread that first asked.
bool IsMainThread();

/// Runs `method` on the GUI thread and waits for it; what it throws is thrown here. On the GUI thread it is a call.
void Synchronize(const std::function<void()>& method);

/// Runs every queued call, on the GUI thread only. Answers whether there were any.
bool CheckSynchronize();

/// Waits until `done` answers true. It is asked again whenever a queued call has run or `WakeSynchronizeWaiters` is
/// called, never under the queue's lock. On the GUI thread the queued calls run meanwhile.
void WaitWhileSynchronizing(const std::function<bool()>& done);

/// Tells those in `WaitWhileSynchronizing` that what they wait for may be done; called once it has changed.
void WakeSynchronizeWaiters();

/// Gives what a worker caught to the GUI thread, which reports it as a warning. Never waits.
void HandleThreadException(std::exception_ptr error);

}  // namespace reelpost::inline platform
