#include "app/forms/font_loading.h"

#include <fontconfig/fontconfig.h>

namespace reelpost::app {

std::jthread LoadFontsMeanwhile() {
    // The toolkit's own call then finds the configuration loaded. Should it come first, both load it, and one copy
    // is dropped: the library keeps whichever it had first.
    return std::jthread([] { FcInit(); });
}

}  // namespace reelpost::app
