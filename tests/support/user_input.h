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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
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

/// Runs `act` inside the event loop of the modal window that the caller opens next.
inline void WhenModal(std::function<void(QWidget& window)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        QWidget& window = *QApplication::activeModalWidget();
        Activate(window);
        act(window);
    });
}

}  // namespace reelpost::test
