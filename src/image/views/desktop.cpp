#include "image/views/desktop.h"

#include "platform/gui/input.h"

namespace reelpost::image {

bool IsRemoteSession() {
    // A local display has no host before its colon; one forwarded through SSH has "localhost".
    const QByteArray display = qgetenv("DISPLAY");
    const bool has_host = display.indexOf(':') > 0 && !display.startsWith("unix:") && !display.startsWith('/');
    return has_host || qEnvironmentVariableIsSet("XRDP_SESSION");
}

bool IsPrimaryMouseButtonDown() { return CurrentShiftState().Has(ssLeft); }

WId OwnerWindowHandle(const TComponent* component) {
    for (; component; component = component->Owner()) {
        if (const auto* control = dynamic_cast<const QWidget*>(component)) return control->effectiveWinId();
    }
    return 0;
}

}  // namespace reelpost::image
