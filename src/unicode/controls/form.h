#pragma once

#include <QEventLoop>

#include "platform/gui/message_box.h"
#include "unicode/controls/control.h"

namespace reelpost::unicode {

/// A window. Return clicks its default button, and Escape its cancel button.
class TUniForm : public Control<QWidget> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    /// A form with an owner is a dialog, centred on that owner when it is shown, unless it was given a place.
    explicit TUniForm(QWidget* owner = nullptr);

    /// Blocks the other windows until the modal result is set or the form is closed, which gives `mrCancel`.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult result);

    /// From 0, invisible, to 255.
    int AlphaBlendValue() const { return qRound(windowOpacity() * 255); }
    void SetAlphaBlendValue(int value) { setWindowOpacity(value / 255.0); }

    /// Lets the action of every control and menu item update itself.
    virtual void UpdateActions();

    std::function<void()> OnShow;
    /// Fired from the event loop, each time the window has become the active one.
    std::function<void()> OnActivate;

protected:
    void ShowCaption(const std::u16string& caption) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CenterOnOwner();

    TModalResult modal_result_ = mrNone;
    QEventLoop* modal_loop_ = nullptr;
};

/// The application's title, and its hint: the long hint of the control under the mouse or of the selected menu item.
class TUniApplication : public QObject {
public:
    std::u16string WideTitle() const;
    void SetWideTitle(std::u16string_view title);

    const std::u16string& WideHint() const { return hint_; }
    /// A changed hint fires `OnHint`, or without one goes to the status bars.
    void SetWideHint(std::u16string hint);

    /// Whether a hint names the short cut of its control's action.
    bool HintShortCuts = true;
    std::function<void()> OnHint;

private:
    friend TUniApplication& UnicodeApplication();
    TUniApplication();
    void Idle();

    std::u16string hint_;
    /// What the control under the mouse last said, so that a hint set by other means stays until the mouse moves on.
    std::u16string mouse_hint_;
};

TUniApplication& UnicodeApplication();

}  // namespace reelpost::unicode
