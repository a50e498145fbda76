#include "platform/gui/custom_control.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace reelpost::inline platform {

namespace {

constexpr TPoint kHintOffset{0, 20};

// Qt's event queue hands a posted event over under a lock that ThreadSanitizer cannot see. Telling it of the handover
// keeps what the poster wrote before posting ordered before what the GUI thread reads of it.
void ReleaseHandover([[maybe_unused]] const QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<QEvent*>(event));
#endif
}

void AcquireHandover([[maybe_unused]] const QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<QEvent*>(event));
#endif
}

/// A call that `TCustomControl::Post` queues, from any thread.
class PostedCall : public QEvent {
public:
    static inline const Type kType = Type(registerEventType());
    explicit PostedCall(std::function<void()> call) : QEvent(kType), call_(std::move(call)) {}
    /// Also when the control goes before the call ran.
    ~PostedCall() override { AcquireHandover(this); }
    void Run() const { Guarded(call_); }

private:
    std::function<void()> call_;
};

KeyStroke StrokeOf(const QKeyEvent& event) {
    auto key = static_cast<Qt::Key>(event.key());
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    if (key == Qt::Key_Backtab) key = Qt::Key_Tab;
    return {key, ToShiftState(event.modifiers(), Qt::NoButton), event.modifiers().testFlag(Qt::KeypadModifier)};
}

TShiftState ShiftOf(const QSinglePointEvent& event) { return ToShiftState(event.modifiers(), event.buttons()); }
TPoint PositionOf(const QSinglePointEvent& event) { return ToPoint(event.position().toPoint()); }

std::optional<TMouseButton> ButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::LeftButton: return mbLeft;
        case Qt::RightButton: return mbRight;
        case Qt::MiddleButton: return mbMiddle;
        default: return std::nullopt;
    }
}

TScrollCode CodeOf(int slider_action) {
    switch (slider_action) {
        case QAbstractSlider::SliderSingleStepSub: return scLineUp;
        case QAbstractSlider::SliderSingleStepAdd: return scLineDown;
        case QAbstractSlider::SliderPageStepSub: return scPageUp;
        case QAbstractSlider::SliderPageStepAdd: return scPageDown;
        case QAbstractSlider::SliderToMinimum: return scTop;
        case QAbstractSlider::SliderToMaximum: return scBottom;
        default: return scTrack;
    }
}

/// Answers whether the event needs no more handling: it was used, its handler failed, or the control is gone.
template <typename Route>
bool Dispatch(QObject& control, Route route) {
    const QPointer<QObject> alive(&control);
    bool used = true;
    Guarded([&] { used = route(); });
    return used || !alive;
}

}  // namespace

TCustomControl::TCustomControl(QWidget* parent) : QAbstractScrollArea(parent) {
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    WatchBar(sbHorizontal);
    WatchBar(sbVertical);
}

TPoint TCustomControl::ClientToScreen(TPoint point) const { return ToPoint(viewport()->mapToGlobal(ToQPoint(point))); }

TPoint TCustomControl::ScreenToClient(TPoint point) const {
    return ToPoint(viewport()->mapFromGlobal(ToQPoint(point)));
}

void TCustomControl::SetColor(TColor color) {
    if (std::exchange(color_, color) != color) ColorChanged();
}

TFont TCustomControl::Font() const {
    TFont result = ToFont(font());
    result.Color = font_color_;
    return result;
}

void TCustomControl::SetFont(const TFont& value) {
    const bool recolored = std::exchange(font_color_, value.Color) != value.Color;
    const QFont before = font();
    setFont(ToQFont(value));
    if (recolored && font() == before) FontChanged();
}

void TCustomControl::InvalidateRect(const TRect& rect) { viewport()->update(ToQRect(rect.Intersected(ClientRect()))); }

void TCustomControl::SetMouseCapture(bool capture) {
    if (capture == MouseCapture()) return;
    capture ? viewport()->grabMouse() : viewport()->releaseMouse();
}

void TCustomControl::SetTimer(int id, int milliseconds) { timers_[id].start(milliseconds, this); }

QScrollBar& TCustomControl::Bar(TScrollBarKind kind) const {
    return *(kind == sbHorizontal ? horizontalScrollBar() : verticalScrollBar());
}

void TCustomControl::SetScrollInfo(TScrollBarKind kind, const TScrollInfo& info) {
    QScrollBar& bar = Bar(kind);
    bar.setRange(0, std::max(info.Range - info.Page, 0));
    bar.setPageStep(info.Page);
    bar.setSingleStep(info.Line);
    bar.setValue(info.Position);
}

int TCustomControl::ScrollPosition(TScrollBarKind kind) const { return Bar(kind).value(); }

void TCustomControl::WatchBar(TScrollBarKind kind) {
    const auto report = [this, kind](TScrollCode code) {
        Guarded([&] { Scrolled(kind, code, Bar(kind).sliderPosition()); });
    };
    connect(&Bar(kind), &QScrollBar::actionTriggered, this, [report](int action) { report(CodeOf(action)); });
    connect(&Bar(kind), &QScrollBar::sliderReleased, this, [report] { report(scEndScroll); });
}

void TCustomControl::Post(std::function<void()> call) {
    auto* posted = new PostedCall(std::move(call));
    ReleaseHandover(posted);
    QCoreApplication::postEvent(this, posted);
}

bool TCustomControl::event(QEvent* event) {
    AcquireHandover(event);
    if (event->type() == PostedCall::kType) {
        static_cast<PostedCall*>(event)->Run();
        return true;
    }
    return Dispatch(*this, [&] { return RouteControlEvent(*event); }) || QAbstractScrollArea::event(event);
}

bool TCustomControl::viewportEvent(QEvent* event) {
    return Dispatch(*this, [&] { return RouteClientEvent(*event); }) || QAbstractScrollArea::viewportEvent(event);
}

bool TCustomControl::RouteControlEvent(QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress: return RouteKeyPress(static_cast<QKeyEvent&>(event));
        case QEvent::KeyRelease: {
            const auto& key = static_cast<QKeyEvent&>(event);
            return !key.isAutoRepeat() && KeyUp(StrokeOf(key));
        }
        case QEvent::InputMethod: return RouteText(static_cast<QInputMethodEvent&>(event).commitString());
        case QEvent::Timer: return RouteTimer(static_cast<QTimerEvent&>(event));
        case QEvent::FocusIn: FocusGained(); break;
        case QEvent::FocusOut: FocusLost(); break;
        case QEvent::FontChange: FontChanged(); break;
        case QEvent::EnabledChange: EnabledChanged(); break;
        case QEvent::PaletteChange:
        case QEvent::StyleChange: ThemeChanged(); break;
        default: break;
    }
    return false;
}

bool TCustomControl::RouteClientEvent(QEvent& event) {
    switch (event.type()) {
        case QEvent::Paint: PaintClient(static_cast<QPaintEvent&>(event)); return true;
        case QEvent::ToolTip: RouteHint(static_cast<QHelpEvent&>(event)); return true;
        case QEvent::Resize: Resize(); return false;
        case QEvent::Enter: MouseEnter(); return false;
        case QEvent::Leave: MouseLeave(); return false;
        default: break;
    }
    if (!isEnabled()) return false;
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: RouteButton(static_cast<QMouseEvent&>(event)); return true;
        case QEvent::MouseMove: {
            const auto& move = static_cast<QMouseEvent&>(event);
            MouseMove(ShiftOf(move), PositionOf(move));
            return true;
        }
        case QEvent::Wheel: event.setAccepted(RouteWheel(static_cast<QWheelEvent&>(event))); return true;
        default: return false;
    }
}

bool TCustomControl::RouteKeyPress(const QKeyEvent& event) {
    const QPointer<QObject> alive(this);
    return KeyDown(StrokeOf(event)) || !alive || RouteText(event.text());
}

bool TCustomControl::RouteText(const QString& text) {
    bool used = false;
    for (QChar unit : text) used |= KeyPress(unit.unicode());
    return used;
}

bool TCustomControl::RouteTimer(const QTimerEvent& event) {
    const auto timer =
        std::ranges::find(timers_, event.timerId(), [](const auto& entry) { return entry.second.timerId(); });
    if (timer == timers_.end()) return false;
    TimerFired(timer->first);
    return true;
}

void TCustomControl::RouteButton(const QMouseEvent& event) {
    const auto button = ButtonOf(event);
    if (!button) return;
    TShiftState shift = ShiftOf(event);
    shift.Set(ssDouble, event.type() == QEvent::MouseButtonDblClick);
    if (event.type() == QEvent::MouseButtonRelease) return MouseUp(*button, shift, PositionOf(event));
    MouseDown(*button, shift, PositionOf(event));
}

bool TCustomControl::RouteWheel(const QWheelEvent& event) {
    const QPoint turn = event.angleDelta();
    const TScrollBarKind kind = std::abs(turn.x()) > std::abs(turn.y()) ? sbHorizontal : sbVertical;
    // Touchpads send fractions of a notch.
    int& remainder = wheel_remainder_[kind];
    const int total = remainder + (kind == sbHorizontal ? turn.x() : turn.y());
    remainder = total % kWheelDelta;
    return total == remainder || MouseWheel(kind, ShiftOf(event), total - remainder, PositionOf(event));
}

void TCustomControl::RouteHint(const QHelpEvent& event) {
    THintInfo info{.HintStr = ToWide(toolTip()),
                   .CursorPos = ToPoint(event.pos()),
                   .CursorRect = ClientRect(),
                   .HintPos = ToPoint(event.globalPos()) + kHintOffset,
                   .HintMaxWidth = screen()->geometry().width()};
    if (ActiveHintWindow() == nullptr && HintShow(info)) ActivateHint(*viewport(), info);
}

void TCustomControl::PaintClient(const QPaintEvent& event) {
    QPainter painter(viewport());
    painter.setClipRegion(event.region());
    TCanvas canvas(painter);
    canvas.Font = Font();
    canvas.Brush.Color = color_;
    GuardedPaint([&] { Paint(canvas); });
}

}  // namespace reelpost::inline platform
