#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "support/command.h"

namespace reelpost::test {

/// Shows a window and waits until it has the keyboard.
inline void Activate(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    window.activateWindow();
    // A dialog counts as active while the window that owns it has the focus, so wait for the focus itself.
    const QWindow* handle = window.window()->windowHandle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == handle; }, 60000));
    // A window shown again can keep the focus without a new focus event, and then the application does
    // not learn that it is active again: tell it, as that event would have.
    if (!window.isActiveWindow()) QApplication::setActiveWindow(window.window());
}

/// Where the user's keys would arrive now.
inline QWidget* KeyTarget() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr)
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(KeyTarget(), key, modifiers); }

/// Types any text, as at `milliseconds` on the keyboard's clock.
inline void Type(const QString& text, quint64 milliseconds = 0) {
    for (const QChar character : text) {
        QKeyEvent event(QEvent::KeyPress, character.toUpper().unicode(), {}, character);
        event.setTimestamp(milliseconds);
        QApplication::sendEvent(KeyTarget(), &event);
    }
}

inline void ClickOn(QWidget& widget, QPoint place = {}) { QTest::mouseClick(&widget, Qt::LeftButton, {}, place); }

/// Moves the display's own pointer to a point of the screen, and then does `actions` with it, such as
/// {"mousedown", "1"}. xdotool is spawned, not forked: a fork of this process, whose threads ThreadSanitizer
/// follows, could not start threads again before it ran the program.
inline void MoveRealPointer(QPoint point, const std::vector<std::string>& actions = {}) {
    std::vector<std::string> command{"xdotool", "mousemove", std::to_string(point.x()), std::to_string(point.y())};
    command.insert(command.end(), actions.begin(), actions.end());
    OutputOf(command);
}

[[nodiscard]] inline bool Eventually(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 60000);
}

/// Runs `act` inside the event loop of the modal window that the caller opens next, once that window is
/// there and has the keyboard. A window that never gets the keyboard is closed, and the test fails rather
/// than wait for ever.
inline void WhenModal(std::function<void(QWidget& window)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr) return;
        poll->stop();
        poll->deleteLater();
        Activate(*window);
        if (!window->isActiveWindow()) {
            ADD_FAILURE() << "The modal window did not get the keyboard";
            window->close();
            return;
        }
        act(*window);
    });
    poll->start();
}

}  // namespace reelpost::test
