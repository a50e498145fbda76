#include "platform/gui/application.h"

#include <QPalette>

#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"

namespace reelpost::inline platform {

namespace {

struct ThemedColor {
    TColor color;
    QPalette::ColorRole role;
    QPalette::ColorGroup group = QPalette::Active;
};

constexpr ThemedColor kThemedColors[] = {
    {clScrollBar, QPalette::Mid},
    {clActiveCaption, QPalette::Highlight},
    {clInactiveCaption, QPalette::Mid},
    {clMenu, QPalette::Window},
    {clWindow, QPalette::Base},
    {clWindowFrame, QPalette::Shadow},
    {clMenuText, QPalette::WindowText},
    {clWindowText, QPalette::Text},
    {clCaptionText, QPalette::HighlightedText},
    {clActiveBorder, QPalette::Mid},
    {clInactiveBorder, QPalette::Midlight},
    {clAppWorkSpace, QPalette::Dark},
    {clHighlight, QPalette::Highlight},
    {clHighlightText, QPalette::HighlightedText},
    {clBtnFace, QPalette::Window},
    {clBtnShadow, QPalette::Dark},
    {clGrayText, QPalette::Text, QPalette::Disabled},
    {clBtnText, QPalette::ButtonText},
    {clInactiveCaptionText, QPalette::WindowText},
    {clBtnHighlight, QPalette::Light},
    {cl3DDkShadow, QPalette::Shadow},
    {cl3DLight, QPalette::Midlight},
    {clInfoText, QPalette::ToolTipText},
    {clInfoBk, QPalette::ToolTipBase},
    {clHotLight, QPalette::Link},
};

void AdoptPalette(const QPalette& palette) {
    for (const auto& [color, role, group] : kThemedColors) SetSystemColor(color, ToColor(palette.color(group, role)));
    // Thin lines and greyed text are drawn in the shadow colour, and a dark theme's own would not show.
    if (palette.base().color().lightness() < palette.text().color().lightness()) {
        SetSystemColor(clBtnShadow, ColorToRGB(clGrayText));
    }
}

void ShowWarning(const std::string& message) {
    // Runs at once on the GUI thread, and is queued from any other.
    QMetaObject::invokeMethod(qApp, [message] { MessageDlg(ToUtf16(message), mtWarning); });
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), warnings_(ShowWarning) {
    AdoptPalette(palette());
}

bool TApplication::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) AdoptPalette(palette());
    return QApplication::event(event);
}

}  // namespace reelpost::inline platform
