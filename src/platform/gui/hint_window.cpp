#include "platform/gui/hint_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"

namespace reelpost::inline platform {

namespace {

constexpr int kMarginX = 5, kMarginY = 3;
constexpr TTextFlags kHintText{dtWordBreak, dtNoPrefix};

/// One showing of a hint. It is a child of the client, and so ends with it.
class HintSession : public QObject {
public:
    HintSession(QWidget& client, const THintInfo& info)
        : QObject(&client),
          client_(client),
          area_(info.CursorRect),
          window_(info.HintWindowClass ? info.HintWindowClass() : std::make_unique<THintWindow>()) {
        qApp->installEventFilter(this);
        QTimer::singleShot(info.HideTimeout, this, [this] { End(); });
    }

    THintWindow& Window() const { return *window_; }

    void End() {
        qApp->removeEventFilter(this);
        window_->hide();
        deleteLater();
    }

private:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (EndsHint(target, *event)) End();
        return false;
    }

    bool EndsHint(const QObject* target, const QEvent& event) const {
        switch (event.type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::ApplicationDeactivate: return true;
            case QEvent::Leave:
            case QEvent::Hide: return target == &client_;
            case QEvent::MouseMove: {
                const QPoint position = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
                return !area_.Contains(ToPoint(client_.mapFromGlobal(position)));
            }
            default: return false;
        }
    }

    QWidget& client_;
    TRect area_;
    std::unique_ptr<THintWindow> window_;
};

QPointer<HintSession> current_session;

}  // namespace

THintWindow::THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TRect THintWindow::CalcHintRect(int max_width, const std::u16string& hint) {
    const TSize text = TCanvas().MeasureText(hint, max_width - 2 * kMarginX, kHintText);
    return {0, 0, text.Width + 2 * kMarginX, text.Height + 2 * kMarginY};
}

void THintWindow::ActivateHint(const TRect& screen_rect, const std::u16string& hint) {
    caption_ = hint;
    QRect place = ToQRect(screen_rect);
    const QScreen* under = QGuiApplication::screenAt(place.topLeft());
    const QRect room = (under != nullptr ? under : screen())->geometry();
    place.moveBottomRight({std::min(place.right(), room.right()), std::min(place.bottom(), room.bottom())});
    place.moveTopLeft({std::max(place.left(), room.left()), std::max(place.top(), room.top())});
    setGeometry(place);
    show();
    update();
}

void THintWindow::Paint(TCanvas& canvas) {
    const TRect bounds = ToRect(rect());
    canvas.Pen.Color = clBtnShadow;
    canvas.Brush.Color = clInfoBk;
    canvas.Rectangle(bounds);
    canvas.Font.Color = clInfoText;
    canvas.DrawText(caption_, bounds.Inflated(-kMarginX, -kMarginY), kHintText);
}

void THintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(painter);
    GuardedPaint([&] { Paint(canvas); });
}

void ActivateHint(QWidget& client, const THintInfo& info) {
    CancelHint();
    if (info.HintStr.empty()) return;
    current_session = new HintSession(client, info);
    THintWindow& window = current_session->Window();
    const TRect size = window.CalcHintRect(info.HintMaxWidth, info.HintStr);
    if (size.IsEmpty()) return CancelHint();
    window.ActivateHint(size.Moved(info.HintPos.X, info.HintPos.Y), info.HintStr);
}

void CancelHint() {
    if (current_session) current_session->End();
    current_session = nullptr;
}

THintWindow* ActiveHintWindow() {
    return current_session && current_session->Window().isVisible() ? &current_session->Window() : nullptr;
}

}  // namespace reelpost::inline platform
