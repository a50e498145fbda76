#pragma once

#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "unicode/controls/menu.h"

namespace reelpost::unicode {

class TUniToolButton : public Control<QToolButton> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    explicit TUniToolButton(QWidget* parent = nullptr);
    void Click() override;
    /// On a tool bar this also closes the gap, which hiding the widget would not.
    void SetVisible(bool visible) override;

    TUniMenuItem* MenuItem() const { return menu_item_; }
    /// Takes the item's caption, hint and icon; a click then opens its submenu, or clicks it.
    void SetMenuItem(TUniMenuItem* item);

protected:
    void ShowCaption(const std::u16string& caption) override;
    bool DialogChar() override;

private:
    friend class TUniToolBar;

    QPointer<TUniMenuItem> menu_item_;
    /// What stands for the button in its tool bar.
    QPointer<QAction> place_;
};

/// A row of flat buttons, each with its caption beside its icon.
class TUniToolBar : public Control<QToolBar> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    using Control::Control;

    TUniToolButton& AddButton();
    std::vector<TUniToolButton*> Buttons() const;

    TUniMainMenu* Menu() const { return menu_; }
    /// Another menu replaces the buttons by one for each of its top items.
    void SetMenu(TUniMainMenu* menu);

private:
    QPointer<TUniMainMenu> menu_;
};

}  // namespace reelpost::unicode
