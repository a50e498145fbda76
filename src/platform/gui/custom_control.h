#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <map>

#include "platform/base/component.h"
#include "platform/graphics/canvas.h"
#include "platform/gui/hint_window.h"
#include "platform/gui/input.h"

class QHelpEvent;

namespace reelpost::inline platform {

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scTrack, scTop, scBottom, scEndScroll };

struct TScrollInfo {
    /// The size of the content and of the part shown; the position runs from 0 to their difference.
    int Range = 0;
    int Page = 0;
    int Position = 0;
    int Line = 1;
};

/// The base of controls that paint themselves. The client area is the viewport, and all coordinates count from
/// its corner. Qt's events arrive as the virtual handlers below; what those throw is shown, never propagated.
class TCustomControl : public QAbstractScrollArea, public TComponent {
public:
    explicit TCustomControl(QWidget* parent = nullptr);

    int ClientWidth() const { return viewport()->width(); }
    int ClientHeight() const { return viewport()->height(); }
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    /// The background colour, which `Paint` finds in its brush.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    /// The widget's font, inherited from its parent until set, with a text colour.
    TFont Font() const;
    void SetFont(const TFont& font);

    void Invalidate() { viewport()->update(); }
    void InvalidateRect(const TRect& rect);
    /// Paints now.
    void Repaint() { viewport()->repaint(); }

    /// A pressed button captures the mouse by itself; this keeps it captured without one.
    bool MouseCapture() const { return mouseGrabber() == viewport(); }
    void SetMouseCapture(bool capture);
    void SetCursor(const QCursor& cursor) { viewport()->setCursor(cursor); }

    /// Calls `TimerFired` every `milliseconds` until killed. Setting a running timer starts it afresh.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id) { timers_.erase(id); }

    /// Moves and sizes a bar without calling `Scrolled`. Qt's scroll-bar policies decide whether it shows.
    void SetScrollInfo(TScrollBarKind kind, const TScrollInfo& info);
    int ScrollPosition(TScrollBarKind kind) const;

    /// Runs `call` later on the GUI thread, unless the control is destroyed first. Any thread may post.
    void Post(std::function<void()> call);

protected:
    /// Must cover `canvas.ClipRect()`: nothing is erased beforehand.
    virtual void Paint(TCanvas& canvas) { canvas.FillRect(canvas.ClipRect()); }
    virtual void Resize() {}
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void EnabledChanged() { Invalidate(); }
    /// The palette or the style changed.
    virtual void ThemeChanged() { Invalidate(); }

    /// The second press of a double click has `ssDouble`.
    virtual void MouseDown(TMouseButton, TShiftState, TPoint) {}
    virtual void MouseMove(TShiftState, TPoint) {}
    virtual void MouseUp(TMouseButton, TShiftState, TPoint) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    /// `delta` is a multiple of `kWheelDelta`, positive up or left. Answer false to pass it to the parent.
    virtual bool MouseWheel(TScrollBarKind, TShiftState, int /*delta*/, TPoint) { return false; }

    /// Each answers whether it used the key; unused ones move the focus or go to the parent. Tab comes here too.
    virtual bool KeyDown(const KeyStroke&) { return false; }
    virtual bool KeyUp(const KeyStroke&) { return false; }
    /// The text of a key that `KeyDown` did not use, or of an input method, unit by unit.
    virtual bool KeyPress(char16_t) { return false; }

    virtual void FocusGained() {}
    virtual void FocusLost() {}
    virtual void TimerFired(int /*id*/) {}
    /// The user worked a scroll bar; `position` is where that takes it.
    virtual void Scrolled(TScrollBarKind, TScrollCode, int /*position*/) {}
    /// `info` starts with the widget's tool tip. Answer false to show nothing.
    virtual bool HintShow(THintInfo& /*info*/) { return true; }

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // The scroll area must neither work its bars with the arrow keys nor repaint when they move.
    void keyPressEvent(QKeyEvent* event) override { QWidget::keyPressEvent(event); }
    void scrollContentsBy(int, int) override {}

private:
    QScrollBar& Bar(TScrollBarKind kind) const;
    void WatchBar(TScrollBarKind kind);
    bool RouteControlEvent(QEvent& event);
    bool RouteClientEvent(QEvent& event);
    bool RouteKeyPress(const QKeyEvent& event);
    bool RouteText(const QString& text);
    bool RouteTimer(const QTimerEvent& event);
    void RouteButton(const QMouseEvent& event);
    bool RouteWheel(const QWheelEvent& event);
    void RouteHint(const QHelpEvent& event);
    void PaintClient(const QPaintEvent& event);

    TColor color_ = clWindow;
    TColor font_color_ = clWindowText;
    std::map<int, QBasicTimer> timers_;
    int wheel_remainder_[2] = {};
};

}  // namespace reelpost::inline platform
