#pragma once

#include <functional>
#include <string>

namespace reelpost::inline platform {

using WarningHandler = std::function<void(const std::string& message)>;

/// Tells the user of a problem that does not stop the work. Without a handler it goes to standard error.
void Warn(const std::string& message);

/// Replaces the process's warning handler for as long as it lives. The handler may be called on any thread.
class ScopedWarningHandler {
public:
    explicit ScopedWarningHandler(WarningHandler handler);
    ScopedWarningHandler(const ScopedWarningHandler&) = delete;
    ~ScopedWarningHandler();

private:
    WarningHandler previous_;
};

}  // namespace reelpost::inline platform
