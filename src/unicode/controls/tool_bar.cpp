#include "unicode/controls/tool_bar.h"

#include "platform/gui/message_box.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

TUniToolButton::TUniToolButton(QWidget* parent) : Control(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] { Guarded([&] { Click(); }); });
}

void TUniToolButton::Click() { menu_item_ && !OnClick ? menu_item_->Click() : Control::Click(); }

void TUniToolButton::SetVisible(bool visible) {
    if (!place_) return setVisible(visible);
    // Qt disables a hidden action, and hands that on to its widget.
    const bool enabled = !testAttribute(Qt::WA_ForceDisabled);
    place_->setVisible(visible);
    setEnabled(enabled);
}

void TUniToolButton::ShowCaption(const std::u16string& caption) {
    setText(QtCaption(caption));
    setToolButtonStyle(caption.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

// Qt would only move the focus when the menu bar has the same hot key.
bool TUniToolButton::DialogChar() {
    menu() != nullptr ? showMenu() : click();
    return true;
}

void TUniToolButton::SetMenuItem(TUniMenuItem* item) {
    menu_item_ = item;
    setMenu(item != nullptr ? item->menu() : nullptr);
    setPopupMode(InstantPopup);
    if (item == nullptr) return;
    SetCaption(item->Caption());
    SetHint(item->Hint());
    setIcon(item->icon());
}

TUniToolButton& TUniToolBar::AddButton() {
    auto* button = new TUniToolButton(this);
    button->setIconSize(iconSize());
    connect(this, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    button->place_ = addWidget(button);
    return *button;
}

std::vector<TUniToolButton*> TUniToolBar::Buttons() const {
    std::vector<TUniToolButton*> buttons;
    for (QAction* action : actions()) {
        if (auto* button = qobject_cast<TUniToolButton*>(widgetForAction(action))) buttons.push_back(button);
    }
    return buttons;
}

void TUniToolBar::SetMenu(TUniMainMenu* menu) {
    if (std::exchange(menu_, menu) == menu || menu == nullptr) return;
    qDeleteAll(actions());
    for (TUniMenuItem* item : menu->Items()) AddButton().SetMenuItem(item);
}

}  // namespace reelpost::unicode
