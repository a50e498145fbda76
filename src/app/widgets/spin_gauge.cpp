#include "app/widgets/spin_gauge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include "app/widgets/gauge_spin_edit.h"
#include "app/widgets/mix_colors.h"
#include "platform/base/rounding.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

constexpr int kTrackSteps = 1000, kPopupBorder = 4;

}  // namespace

TSpinGauge::TSpinGauge(TGaugeSpinEdit& edit) : QWidget(&edit), edit_(edit) { setCursor(Qt::ArrowCursor); }

void TSpinGauge::paintEvent(QPaintEvent*) {
    const GaugeSettings& settings = edit_.Gauge();
    const auto range = edit_.GaugeRange();
    const double high = range.low + range.Span(), center = settings.GaugeAroundCenter;
    const double value = std::clamp(edit_.ShownValue(), range.low, high);
    const bool centered = range.low < center && center < range.high;
    const auto x_of = [&](double v) {
        return std::min<int>(width() - 1, Round((v - range.low) * (width() - 1) / range.Span() + 1));
    };
    const double origin = centered ? center : range.low;
    const double reach = centered && value <= center ? range.low - center : high - origin;
    const int step = std::min<int>(256, Round((value - origin) * 256 / reach + 1));

    QPainter painter(this);
    painter.fillRect(rect(), edit_.palette().base());
    if (!centered || value != center) {
        const auto [left, right] = std::minmax({centered ? x_of(center) : 0, x_of(value)});
        painter.fillRect(left, 0, right - left, height(),
                         ToQColor(MixColors(settings.GuageBeginColor, settings.GuageEndColor, step, 256)));
    }
    if (centered) painter.fillRect(x_of(center), 0, 1, height(), ToQColor(clWindowFrame));
    // The thinnest strip has no pixel to spare for a frame.
    if (height() > 2) {
        painter.setPen(ToQColor(clBtnFace));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TSpinGauge::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mouseMoveEvent(event);
    edit_.BeginDrag();
}

void TSpinGauge::mouseMoveEvent(QMouseEvent* event) {
    const auto range = edit_.GaugeRange();
    const bool dragging = (event->buttons() | event->button()).testFlag(Qt::LeftButton);
    if (dragging && range.high > range.low && width() > 2) edit_.DragTo(event->position().x() / (width() - 2));
}

void TSpinGauge::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mouseMoveEvent(event);
    edit_.EndDrag();
}

TPopupForm::TPopupForm(QWidget* owner) : QFrame(owner, Qt::ToolTip), track_bar_(new QSlider(this)) {
    setFrameStyle(Panel | Raised);
    track_bar_->setRange(0, kTrackSteps);
    track_bar_->setTickInterval(50);
    track_bar_->setTickPosition(QSlider::TicksAbove);
    track_bar_->setFocusPolicy(Qt::NoFocus);
}

QRect TPopupForm::Thumb() const {
    QStyleOptionSlider option;
    option.initFrom(track_bar_);
    option.orientation = track_bar_->orientation();
    option.upsideDown = option.orientation == Qt::Vertical;
    option.maximum = kTrackSteps;
    option.sliderPosition = track_bar_->value();
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, track_bar_);
}

void TPopupForm::PopUp(Qt::Orientation orientation, int length, QPoint corner, QPoint press) {
    track_bar_->setOrientation(orientation);
    const bool horizontal = orientation == Qt::Horizontal;
    const QSize natural = track_bar_->sizeHint() + QSize(2 * kPopupBorder, 2 * kPopupBorder);
    resize(horizontal ? QSize(length, natural.height()) : QSize(natural.width(), length));
    track_bar_->setGeometry(rect().marginsRemoved(QMargins() + kPopupBorder));
    const QPoint under_press = press - track_bar_->mapToParent(Thumb().center());
    move(horizontal ? under_press.x() : corner.x(), horizontal ? corner.y() : under_press.y());
    show();
}

void TPopupForm::SetFraction(double fraction) {
    track_bar_->setValue(Round(std::clamp(fraction, 0.0, 1.0) * kTrackSteps));
}

double TPopupForm::FractionAt(QPoint point) const {
    const QSize thumb = Thumb().size(), travel = track_bar_->size() - thumb;
    const QPoint corner = point - pos() - track_bar_->pos() - QPoint(thumb.width() / 2, thumb.height() / 2);
    const bool horizontal = track_bar_->orientation() == Qt::Horizontal;
    const int length = horizontal ? travel.width() : travel.height();
    if (length <= 0) return double(track_bar_->value()) / kTrackSteps;
    return double(std::clamp(horizontal ? corner.x() : length - corner.y(), 0, length)) / length;
}

}  // namespace reelpost::app
