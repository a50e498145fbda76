#include "image/codecs/common/callback_trap.h"

#include <utility>

namespace reelpost::image {

void CallbackTrap::Enter(void (*call)(void*), void* context) {
    if (setjmp(exit_) != 0) std::rethrow_exception(std::exchange(pending_, nullptr));
    call(context);
}

}  // namespace reelpost::image
