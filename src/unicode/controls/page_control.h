#pragma once

#include <QTabWidget>

#include "unicode/controls/control.h"

namespace reelpost::unicode {

class TUniPageControl;

/// A page, whose caption is its tab's.
class TUniTabSheet : public Control<QWidget> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    using Control::Control;

    TUniPageControl* PageControl() const;
    bool TabVisible() const;
    void SetTabVisible(bool visible);

protected:
    void ShowCaption(const std::u16string& caption) override;
};

/// Its events fire when the user turns to another page, by mouse, key or a tab's hot key.
class TUniPageControl : public Control<QTabWidget> {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

public:
    explicit TUniPageControl(QWidget* parent = nullptr);

    TUniTabSheet& AddPage(std::u16string_view caption);
    QWidget* ActivePage() const { return currentWidget(); }
    void SetActivePage(QWidget* page);
    /// Makes `client` fill a new page, which follows the first line of its caption and is hidden when it was.
    TUniTabSheet& Dock(QWidget& client);

    /// Clear the flag to stay on the page.
    std::function<void(bool& allow)> OnChanging;
    std::function<void()> OnChange;

protected:
    void tabInserted(int index) override;
    bool eventFilter(QObject* tabs, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Runs Qt's handling of some input, and turns a change of page that it makes into the two events.
    void HandleInput(const std::function<void()>& handle);

    bool handling_input_ = false;
};

}  // namespace reelpost::unicode
