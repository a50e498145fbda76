#include "tree/header/header_window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"

namespace reelpost::tree {

namespace {

bool CancelsGesture(const QEvent& event) {
    return event.type() == QEvent::FocusOut ||
           (event.type() == QEvent::KeyPress && static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape);
}

}  // namespace

HeaderWindow::HeaderWindow(TTreeHeader& header) : QWidget(&header.Tree()), header_(header) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::PreventContextMenu);
    hide();
    header.Tree().installEventFilter(this);
    header.Tree().viewport()->installEventFilter(this);
}

void HeaderWindow::FollowClientArea() {
    const QRect client = header_.Tree().viewport()->geometry();
    setGeometry(client.left(), client.top() - header_.ShownHeight(), client.width(), header_.ShownHeight());
    setVisible(header_.ShownHeight() > 0);
}

bool HeaderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) FollowClientArea();
        return false;
    }
    bool cancelled = false;
    if (CancelsGesture(*event)) Guarded([&] { cancelled = header_.HandleHeaderMessage({HeaderMessage::kCancel}); });
    // The tree must still learn that it lost the focus.
    return cancelled && event->type() == QEvent::KeyPress;
}

bool HeaderWindow::event(QEvent* event) {
    bool used = true;
    Guarded([&] { used = Route(*event); });
    return used || QWidget::event(event);
}

bool HeaderWindow::Route(QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return isEnabled() && RouteMouse(static_cast<QMouseEvent&>(event));
        case QEvent::Leave: header_.HandleHeaderMessage({HeaderMessage::kMouseLeave}); return false;
        case QEvent::ToolTip: RouteHint(static_cast<QHelpEvent&>(event)); return true;
        default: return false;
    }
}

bool HeaderWindow::RouteMouse(const QMouseEvent& event) {
    HeaderMessage message{.kind = HeaderMessage::kMouseMove,
                          .point = ToPoint(event.position().toPoint()) - TPoint{0, height()},
                          .shift = ToShiftState(event.modifiers(), event.buttons())};
    if (event.type() == QEvent::MouseButtonPress) message.kind = HeaderMessage::kButtonDown;
    if (event.type() == QEvent::MouseButtonRelease) message.kind = HeaderMessage::kButtonUp;
    if (event.type() == QEvent::MouseButtonDblClick) message.kind = HeaderMessage::kDoubleClick;
    switch (event.button()) {
        case Qt::NoButton:
        case Qt::LeftButton: break;
        case Qt::RightButton: message.button = mbRight; break;
        case Qt::MiddleButton: message.button = mbMiddle; break;
        default: return false;
    }
    header_.HandleHeaderMessage(message);
    return true;
}

void HeaderWindow::RouteHint(const QHelpEvent& event) {
    if (!header_.Has(hoShowHint)) return;
    QHelpEvent in_client(QEvent::ToolTip, event.pos() - QPoint(0, height()), event.globalPos());
    QCoreApplication::sendEvent(header_.Tree().viewport(), &in_client);
}

void HeaderWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    TCanvas canvas(painter);
    const int offset = -header_.Tree().EffectiveHorizontalOffset();
    GuardedPaint([&] { header_.Columns().DrawHeaderRow(canvas, ToRect(event->rect()), offset); });
}

}  // namespace reelpost::tree
