#pragma once

#include <exception>
#include <utility>

namespace reelpost::inline platform {

/// Runs an action when the scope ends, however it ends: `ScopeExit done([&] { EndUpdate(); });`
/// The action may throw; while another exception is already on its way, that one wins.
template <typename Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;

    ~ScopeExit() noexcept(false) {
        try {
            action_();
        } catch (...) {
            if (std::uncaught_exceptions() == exceptions_at_start_) throw;
        }
    }

private:
    Action action_;
    int exceptions_at_start_ = std::uncaught_exceptions();
};

}  // namespace reelpost::inline platform
