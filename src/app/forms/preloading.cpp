#include "app/forms/preloading.h"

#include <fontconfig/fontconfig.h>

#include "app/project/project.h"

namespace reelpost::app {

std::jthread PreloadMeanwhile() {
    // The toolkit's own call then finds the configuration loaded. Should it come first, both load it, and one copy
    // is dropped: the library keeps whichever it had first.
    return std::jthread([] {
        FcInit();
        static_cast<void>(LoadStyles());
    });
}

}  // namespace reelpost::app
