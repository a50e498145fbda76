#pragma once

#include <QWidget>
#include <memory>

#include "platform/graphics/canvas.h"

namespace reelpost::inline platform {

/// The window that shows a hint. A control with hints of its own kind derives from it.
class THintWindow : public QWidget {
public:
    THintWindow();

    /// The size, from (0, 0), that the hint needs.
    virtual TRect CalcHintRect(int max_width, const std::u16string& hint);
    /// Shows the window at `screen_rect`, moved as far as needed to lie on the screen.
    virtual void ActivateHint(const TRect& screen_rect, const std::u16string& hint);

    const std::u16string& Caption() const { return caption_; }

protected:
    virtual void Paint(TCanvas& canvas);
    void paintEvent(QPaintEvent* event) override;

private:
    std::u16string caption_;
};

/// What a control is asked to fill in when the mouse rests on it.
struct THintInfo {
    /// Plain text. Nothing is shown when it is empty.
    std::u16string HintStr;
    /// The mouse, and the area it may move in without ending the hint, in client coordinates.
    TPoint CursorPos;
    TRect CursorRect;
    /// The window's corner, in screen coordinates.
    TPoint HintPos;
    int HintMaxWidth = 0;
    int HideTimeout = 10000;
    /// Makes the window; a plain `THintWindow` when not set.
    std::function<std::unique_ptr<THintWindow>()> HintWindowClass;
};

/// Shows the one hint of the application over `client`, until its time is up, a key or button is pressed,
/// the mouse leaves `CursorRect` or the client goes.
void ActivateHint(QWidget& client, const THintInfo& info);
void CancelHint();
/// The hint on the screen, if any.
THintWindow* ActiveHintWindow();

}  // namespace reelpost::inline platform
