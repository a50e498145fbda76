#include "platform/base/warning.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace reelpost::inline platform {

namespace {

std::mutex handler_mutex;
WarningHandler current_handler;

WarningHandler Exchange(WarningHandler handler) {
    std::lock_guard lock(handler_mutex);
    return std::exchange(current_handler, std::move(handler));
}

WarningHandler Current() {
    std::lock_guard lock(handler_mutex);
    return current_handler;
}

}  // namespace

void Warn(const std::string& message) {
    if (const WarningHandler handler = Current()) return handler(message);
    std::fprintf(stderr, "warning: %s\n", message.c_str());
}

ScopedWarningHandler::ScopedWarningHandler(WarningHandler handler) : previous_(Exchange(std::move(handler))) {}

ScopedWarningHandler::~ScopedWarningHandler() { Exchange(std::move(previous_)); }

}  // namespace reelpost::inline platform
