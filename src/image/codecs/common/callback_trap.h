#pragma once

#include <csetjmp>
#include <exception>

namespace reelpost::image {

/// Carries an exception from a callback across the C library that called it, which cannot be unwound.
class CallbackTrap {
public:
    /// Calls into the library. Nothing in `call` may need a destructor, since a failure jumps out of it.
    template <typename Call>
    void Run(Call call) {
        Enter([](void* context) { (*static_cast<Call*>(context))(); }, &call);
    }

    /// The body of a callback. What it throws comes out of `Run`.
    template <typename Body>
    void Shield(Body body) {
        try {
            return body();
        } catch (...) {
            pending_ = std::current_exception();
        }
        std::longjmp(exit_, 1);
    }

private:
    void Enter(void (*call)(void*), void* context);

    std::jmp_buf exit_;
    std::exception_ptr pending_;
};

}  // namespace reelpost::image
