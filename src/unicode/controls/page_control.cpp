#include "unicode/controls/page_control.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "platform/gui/message_box.h"
#include "unicode/controls/form.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

TUniPageControl* TUniTabSheet::PageControl() const {
    // Pages lie in a stack inside the control.
    return parentWidget() != nullptr ? qobject_cast<TUniPageControl*>(parentWidget()->parentWidget()) : nullptr;
}

bool TUniTabSheet::TabVisible() const {
    return PageControl() != nullptr && PageControl()->isTabVisible(PageControl()->indexOf(this));
}

void TUniTabSheet::SetTabVisible(bool visible) {
    if (TUniPageControl* pages = PageControl()) pages->setTabVisible(pages->indexOf(this), visible);
}

void TUniTabSheet::ShowCaption(const std::u16string& caption) {
    if (TUniPageControl* pages = PageControl()) pages->setTabText(pages->indexOf(this), QtCaption(caption));
}

TUniPageControl::TUniPageControl(QWidget* parent) : Control(parent) { tabBar()->installEventFilter(this); }

TUniTabSheet& TUniPageControl::AddPage(std::u16string_view caption) {
    auto* sheet = new TUniTabSheet;
    sheet->SetCaption(caption);
    addTab(sheet, {});
    return *sheet;
}

void TUniPageControl::SetActivePage(QWidget* page) { setCurrentWidget(page); }

void TUniPageControl::tabInserted(int index) {
    const auto* sheet = qobject_cast<TUniTabSheet*>(widget(index));
    if (sheet != nullptr && !sheet->Caption().empty()) setTabText(index, QtCaption(sheet->Caption()));
}

TUniTabSheet& TUniPageControl::Dock(QWidget& client) {
    const bool visible = !client.isHidden();
    TUniTabSheet& sheet = AddPage({});
    if (auto* control = dynamic_cast<UniControl*>(&client)) {
        const auto follow = [control, page = QPointer(&sheet)] {
            if (page) page->SetCaption(control->Caption().substr(0, control->Caption().find_first_of(u"\r\n")));
        };
        control->OnTextChanged = [follow, earlier = control->OnTextChanged] {
            follow();
            if (earlier) earlier();
        };
        if (qobject_cast<TUniForm*>(&client) != nullptr) follow();
    }
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins({});
    client.setParent(&sheet, Qt::Widget);
    layout->addWidget(&client);
    client.setVisible(visible);
    sheet.SetTabVisible(visible);
    if (visible) SetActivePage(&sheet);
    return sheet;
}

void TUniPageControl::HandleInput(const std::function<void()>& handle) {
    const int before = currentIndex();
    handling_input_ = true;
    handle();
    handling_input_ = false;
    const int wanted = currentIndex();
    if (wanted == before) return;
    if (OnChanging) {
        setCurrentIndex(before);
        bool allow = true;
        Guarded([&] { OnChanging(allow); });
        if (!allow) return;
        setCurrentIndex(wanted);
    }
    Fire(OnChange);
}

bool TUniPageControl::eventFilter(QObject* tabs, QEvent* event) {
    constexpr QEvent::Type kTurnPages[] = {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::KeyPress,
                                           QEvent::Wheel, QEvent::Shortcut};
    if (handling_input_ || std::ranges::count(kTurnPages, event->type()) == 0) return false;
    HandleInput([&] { tabs->event(event); });
    return true;
}

void TUniPageControl::keyPressEvent(QKeyEvent* event) {
    HandleInput([&] { Control::keyPressEvent(event); });
}

}  // namespace reelpost::unicode
