#include "image/views/up_down_buttons.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace reelpost::image {

TUpDownButtons::TUpDownButtons(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDownButtons::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
}

int TUpDownButtons::Position() const {
    bool ok = false;
    const int value = associate_ ? associate_->text().toInt(&ok) : minimum_;
    return ok ? std::clamp(value, minimum_, maximum_) : minimum_;
}

void TUpDownButtons::SetPosition(int position) {
    if (associate_) associate_->setText(QString::number(std::clamp(position, minimum_, maximum_)));
}

void TUpDownButtons::Step(int delta) { SetPosition(Position() + delta); }

}  // namespace reelpost::image
