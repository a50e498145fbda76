#include "unicode/controls/form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/buttons.h"

namespace reelpost::unicode {

namespace {

/// Tells a modal loop that ended for a result from one that ended because the program quits.
constexpr int kAnswered = 0x4D52;

}  // namespace

TUniForm::TUniForm(QWidget* owner) : Control(owner) {
    setWindowFlags(owner != nullptr ? Qt::Dialog : Qt::Window);
    UnicodeApplication();
}

void TUniForm::ShowCaption(const std::u16string& caption) {
    // Qt takes "[*]" for the place of a modification mark, unless it is doubled.
    setWindowTitle(ToQString(caption).replace("[*]", "[*][*]"));
}

TModalResult TUniForm::ShowModal() {
    if (modal_loop_ != nullptr) throw EInvalidOperation("Cannot make a visible window modal");
    QEventLoop loop;
    modal_loop_ = &loop;
    modal_result_ = mrNone;
    ScopeExit done([&] {
        modal_loop_ = nullptr;
        hide();
        setWindowModality(Qt::NonModal);
    });
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    // A click handler may take the result back after the loop was told to end.
    while (modal_result_ == mrNone && loop.exec(QEventLoop::DialogExec) == kAnswered) continue;
    return modal_result_ == mrNone ? mrCancel : modal_result_;
}

void TUniForm::SetModalResult(TModalResult result) {
    modal_result_ = result;
    if (modal_loop_ != nullptr && result != mrNone) modal_loop_->exit(kAnswered);
}

void TUniForm::UpdateActions() {
    if (Action() != nullptr) Action()->Update();
    for (QObject* child : findChildren<QObject*>()) {
        const auto* client = dynamic_cast<ActionClient*>(child);
        if (client != nullptr && client->Action() != nullptr) client->Action()->Update();
    }
}

void TUniForm::CenterOnOwner() {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QRect desktop = screen()->availableGeometry();
    const QRect around = owner != nullptr && owner->isVisible() ? owner->geometry() : desktop;
    // A window laid out for a larger screen, or at a larger scale, gives up what its contents can spare. Its frame
    // is not known before it is shown, so it is taken to be that of its owner, or a title bar.
    const QSize frame = owner != nullptr && owner->isVisible()
                            ? owner->frameSize() - owner->size()
                            : QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    resize(size().boundedTo(desktop.size() - frame).expandedTo(minimumSizeHint()));
    QRect place({}, size() + frame);
    place.moveCenter(around.center());
    place.moveRight(std::min(place.right(), desktop.right()));
    place.moveBottom(std::min(place.bottom(), desktop.bottom()));
    place.moveLeft(std::max(place.left(), desktop.left()));
    place.moveTop(std::max(place.top(), desktop.top()));
    move(place.topLeft());
    setAttribute(Qt::WA_Moved, false);
}

bool TUniForm::event(QEvent* event) {
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        if (isWindow() && !isMaximized() && !testAttribute(Qt::WA_Moved)) CenterOnOwner();
        Fire(OnShow);
    }
    if (event->type() == QEvent::WindowActivate) QTimer::singleShot(0, this, [this] { Fire(OnActivate); });
    if (event->type() == QEvent::Close && modal_loop_ != nullptr) SetModalResult(mrCancel);
    return Control::event(event);
}

void TUniForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Escape) return Control::keyPressEvent(event);
    if (auto* focused = qobject_cast<TUniButton*>(focusWidget()); enter && focused != nullptr) return focused->click();
    for (TUniButton* button : findChildren<TUniButton*>()) {
        if (button->window() == this && button->CanFocus() && (enter ? button->isDefault() : button->Cancel))
            return button->click();
    }
    if (!enter && modal_loop_ != nullptr) SetModalResult(mrCancel);
}

TUniApplication::TUniApplication() : QObject(qApp) {
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { Guarded([&] { Idle(); }); });
}

TUniApplication& UnicodeApplication() {
    static auto* const application = new TUniApplication;
    return *application;
}

std::u16string TUniApplication::WideTitle() const { return ToWide(QApplication::applicationName()); }

void TUniApplication::SetWideTitle(std::u16string_view title) { QApplication::setApplicationName(ToQString(title)); }

void TUniApplication::SetWideHint(std::u16string hint) {
    if (hint == hint_) return;
    hint_ = std::move(hint);
    if (OnHint) return OnHint();
    TUniHintAction action;
    action.SetHint(hint_);
    action.Execute();
}

void TUniApplication::Idle() {
    const QWidget* under_mouse = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TUniForm*>(window);
        if (form == nullptr || !form->isVisible()) continue;
        form->UpdateActions();
        if (!form->underMouse()) continue;
        const QWidget* child = form->childAt(form->mapFromGlobal(QCursor::pos()));
        under_mouse = child != nullptr ? child : form;
    }
    const std::u16string hint = WideLongHint(ChainWideHint(under_mouse));
    if (QApplication::activePopupWidget() == nullptr && std::exchange(mouse_hint_, hint) != hint) SetWideHint(hint);
}

}  // namespace reelpost::unicode
