#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/warning.h"

namespace reelpost::movie {

/// `asked` brought within `low` to `high`, the most that a movie holds. A value outside is built as the nearest that
/// fits, and a warning names the element that asked for it, what it asked for and what is built.
inline int64_t WarnedClamp(int64_t asked, int64_t low, int64_t high, std::string_view element,
                           std::string_view quantity) {
    const int64_t built = std::clamp(asked, low, high);
    if (built != asked)
        Warn("The \"" + std::string(element) + "\" element asks for " + std::to_string(asked) + " " +
             std::string(quantity) + ", which a movie cannot hold; it is built with " + std::to_string(built));
    return built;
}

}  // namespace reelpost::movie
