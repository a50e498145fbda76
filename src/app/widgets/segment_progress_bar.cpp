#include "app/widgets/segment_progress_bar.h"

#include <QPainter>
#include <QThread>

#include "app/widgets/hls.h"
#include "app/widgets/mix_colors.h"
#include "platform/base/number_text.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

constexpr int kFirstBlockStart = 3;

/// The lightness across a cylinder, for `x` from 0 to 1.
double CylinderProfile(double x) {
    return ((((-4342.9 * x + 10543) * x - 8216) * x + 2018.1) * x + 11.096) * x + 164.6;
}

}  // namespace

TSegmentProgressBar::TSegmentProgressBar(QWidget* parent) : Control(parent) { resize(sizeHint()); }

void TSegmentProgressBar::SetLook(const SegmentBarLook& look) {
    look_ = look;
    FollowPosition();
}

void TSegmentProgressBar::SetBarColor(TColor color) {
    look_.startColor = look_.finalColor = color;
    update();
}

void TSegmentProgressBar::SetOrientation(TQBarOrientation orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    if (orientation == boVertical ? width() > height() : height() > width()) resize(size().transposed());
    updateGeometry();
    update();
}

void TSegmentProgressBar::SetBlockMetric(int& metric, int size) {
    if (size > Length() || size < -Length()) return;
    metric = std::abs(size);
    update();
}

void TSegmentProgressBar::SetMaximum(int maximum) {
    maximum_ = std::max(0, maximum);
    FollowPosition();
}

void TSegmentProgressBar::SetPosition(int position) {
    position_ = maximum_ == 0 ? position : std::min(position, maximum_);
    if (maximum_ == 0) return;
    FollowPosition();
    if (hideOnTerminate && position_ == maximum_) {
        repaint();
        QThread::msleep(100);
        hide();
    }
}

double TSegmentProgressBar::Percentage() const {
    return maximum_ == 0 ? 0 : std::clamp(position_, 0, maximum_) * 100.0 / maximum_;
}

std::u16string TSegmentProgressBar::PositionText(std::u16string_view percent_sign) const {
    if (look_.ShowPosAsPct) return ToUtf16(FloatToStr(Percentage())).append(percent_sign);
    return ToUtf16(std::to_string(std::clamp(position_, 0, maximum_)));
}

void TSegmentProgressBar::FollowPosition() {
    if (look_.AutoHint) SetHint(PositionText(u" %"));
    if (look_.AutoCaption) SetCaption(PositionText(u"%"));
    update();
}

int TSegmentProgressBar::BarEnd() const {
    const double length = Length() * Percentage() / 100;
    return length > 0 ? std::max<int>(Round(length), Margin() + 1) : 0;
}

std::optional<int> TSegmentProgressBar::BlockEnd(int position) const {
    if (block_size_ == 0 || space_size_ == 0) return position;
    const int offset = (position - kFirstBlockStart) % (block_size_ + space_size_);
    if (position < kFirstBlockStart || offset >= block_size_) return std::nullopt;
    return std::min(Length(), position - offset + block_size_ - 1);
}

TColor TSegmentProgressBar::BlendColor(int position) const {
    return MixColors(look_.startColor, look_.finalColor, position, Length());
}

TColor TSegmentProgressBar::Shaded(TColor color, int across, bool inverted) const {
    if (look_.barKind == bkFlat) return color;
    Hls hls = ToHls(ColorToRGB(color));
    const double profile = CylinderProfile(double(across) / (CrossSize() - Margin() + 1));
    const int lightness = look_.barLook == blGlass ? Round(profile) : int(profile) + hls.lightness - 212;
    hls.lightness = std::clamp(lightness, 0, Hls::kMax);
    if (inverted) hls.lightness = Hls::kMax - hls.lightness;
    return FromHls(hls);
}

void TSegmentProgressBar::PaintBar(QPainter& painter) const {
    // A vertical bar counts its steps upwards from `Length`, and so begins and ends one margin earlier.
    const bool horizontal = orientation_ == boHorizontal;
    const int edge = Margin() - 1, shift = horizontal ? 0 : Margin();
    const int end = BarEnd() - shift, first = horizontal ? edge : BarEnd() > 0;
    QImage bar(size(), QImage::Format_ARGB32);
    bar.fill(Qt::transparent);
    for (int step = first; step <= Length() - shift; ++step) {
        const std::optional<int> block_end = BlockEnd(step);
        if (!block_end) continue;
        const int position = horizontal ? step : Length() - step;
        const bool filled = (look_.showFullBlock ? std::min(*block_end, Length() - shift) : step) <= end;
        if (!filled && !look_.showInactivePos) continue;
        const TColor color = filled ? BlendColor(position) : look_.inactivePosColor;
        for (int across = edge; across <= CrossSize() - Margin(); ++across) {
            bar.setPixelColor(horizontal ? QPoint(position, across) : QPoint(across, position),
                              ToQColor(Shaded(color, across - edge, !filled && look_.invertInactPos)));
        }
    }
    painter.drawImage(0, 0, bar);
}

void TSegmentProgressBar::PaintCaption(TCanvas& canvas) const {
    canvas.Font = look_.font;
    canvas.Brush.Style = bsClear;
    const int room = width() - canvas.TextWidth(Caption());
    const int x = look_.captionAlign == taCenter ? room / 2 : look_.captionAlign == taRightJustify ? room - 1 : 0;
    canvas.TextOut(x, (height() - canvas.TextHeight(u"Pg")) / 2, Caption());
}

void TSegmentProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(painter);
    if (look_.shaped) {
        const int corner = look_.roundCorner ? 5 : 0;
        canvas.Pen.Color = look_.shapeColor;
        canvas.Brush.Color = look_.backgroundColor;
        canvas.RoundRect(ToRect(rect()), corner, corner);
    }
    PaintBar(painter);
    PaintCaption(canvas);
}

}  // namespace reelpost::app
