#include "platform/gui/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/base/exception.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

namespace {

constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                        QMessageBox::Question, QMessageBox::NoIcon};
constexpr QMessageBox::StandardButton kButtons[] = {QMessageBox::NoButton, QMessageBox::Ok,    QMessageBox::Cancel,
                                                    QMessageBox::Abort,    QMessageBox::Retry, QMessageBox::Ignore,
                                                    QMessageBox::Yes,      QMessageBox::No};

ScopedMessageHandler::Handler current_handler;

}  // namespace

TModalResult MessageDlg(const MessageRequest& request) {
    if (current_handler) return current_handler(request);
    const QString title = request.title.empty() ? QApplication::applicationDisplayName() : ToQString(request.title);
    QMessageBox box(kIcons[request.type], title, ToQString(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    for (TModalResult button : request.buttons) box.addButton(kButtons[button]);
    if (!request.buttons.empty()) box.setDefaultButton(kButtons[request.buttons.front()]);
    const int clicked = box.exec();
    for (TModalResult button : request.buttons) {
        if (kButtons[button] == clicked) return button;
    }
    return mrCancel;
}

void Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const EAbort&) {
        // The silent way out of a command.
    } catch (const std::exception& error) {
        MessageDlg(ToUtf16(error.what()), mtError);
    }
}

void GuardedPaint(const std::function<void()>& paint) {
    try {
        paint();
    } catch (const std::exception& error) {
        qWarning("Painting failed: %s", error.what());
    }
}

ScopedMessageHandler::ScopedMessageHandler(Handler handler)
    : previous_(std::exchange(current_handler, std::move(handler))) {}

ScopedMessageHandler::~ScopedMessageHandler() { current_handler = std::move(previous_); }

}  // namespace reelpost::inline platform
