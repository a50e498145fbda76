#include "app/widgets/sub_color_button.h"

#include <QPainter>

#include "platform/graphics/canvas.h"

namespace reelpost::app {

void TSubColorButton::SetColor(TColor color) {
    color_ = color;
    update();
}

void TSubColorButton::paintEvent(QPaintEvent* event) {
    TUniSpeedButton::paintEvent(event);
    QPainter painter(this);
    TCanvas canvas(painter);
    const bool pressed = isDown() || Down();
    const TRect r = pressed && !isFlat() ? TRect{1, 1, width(), height()} : TRect{0, 0, width() - 1, height() - 1};
    canvas.Pen.Color = isEnabled() ? clGray : clInactiveCaption;
    canvas.Brush.Color = isEnabled() ? color_ : clBtnFace;

    if (!icon().isNull()) {
        canvas.Brush.Color = isEnabled() ? color_ : clInactiveCaption;
        canvas.FillRect(TRect::At({(width() + 1) / 2 - 8 + pressed, (height() + 1) / 2 + 4 + pressed}, {16, 4}));
    } else if (!Caption().empty()) {
        const int inset = r.Height() / 6 + 3;
        canvas.Rectangle({r.Left + inset + 1, r.Top + inset, r.Bottom - inset + 3, r.Bottom - inset + 2});
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(r.Inflated(-r.Height() / 7, -r.Height() / 7));
    } else {
        const int inset = r.Height() / 6 + 1;
        canvas.Rectangle({r.Left + inset, r.Top + inset, r.Right - inset + 1, r.Bottom - inset + 1});
    }
}

}  // namespace reelpost::app
