#include "image/views/color_panel.h"

#include <QMouseEvent>

namespace reelpost::image {

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // The colour is the panel's own, not its parent's.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    SetColor(color_);
}

void TColorPanel::SetColor(TColor color) {
    color_ = color;
    const TRGB rgb = ColorToTRGB(color);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(rgb.R, rgb.G, rgb.B));
    setPalette(colors);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

}  // namespace reelpost::image
