#include "unicode/controls/up_down.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/gui/message_box.h"

namespace reelpost::unicode {

TUniUpDown::TUniUpDown(QWidget* parent) : Control(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    for (int direction : {1, -1}) {
        auto* arrow = new QToolButton;
        arrow->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        connect(arrow, &QToolButton::clicked, this, [this, direction] { Step(direction); });
        layout->addWidget(arrow);
    }
}

int TUniUpDown::Position() const {
    const auto typed = associate_ ? TryStrToInt(ToUtf8(associate_->Text())) : std::nullopt;
    return typed ? std::clamp(*typed, Min, std::max(Min, Max)) : position_;
}

void TUniUpDown::SetPosition(int position) {
    position_ = std::clamp(position, Min, std::max(Min, Max));
    if (associate_) associate_->SetText(ToUtf16(std::to_string(position_)));
}

void TUniUpDown::SetAssociate(TUniEdit* edit) {
    if (associate_) associate_->removeEventFilter(this);
    associate_ = edit;
    if (edit != nullptr) edit->installEventFilter(this);
    SetPosition(position_);
}

void TUniUpDown::Step(int direction) {
    SetPosition(std::clamp<int64_t>(Position() + int64_t{direction} * Increment, INT_MIN, INT_MAX));
    Guarded([&] { Click(); });
}

bool TUniUpDown::eventFilter(QObject*, QEvent* event) {
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    Step(key == Qt::Key_Up ? 1 : -1);
    return true;
}

}  // namespace reelpost::unicode
