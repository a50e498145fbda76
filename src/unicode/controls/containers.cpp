#include "unicode/controls/containers.h"

#include <QPainter>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

namespace {

/// Answers the area inside the bevel.
TRect PaintBevel(TCanvas& canvas, TRect rect, TBevelCut cut, int width) {
    for (int ring = 0; cut != bvNone && ring < width; ++ring, rect = rect.Inflated(-1, -1)) {
        const TPoint top_right{rect.Right - 1, rect.Top}, bottom_left{rect.Left, rect.Bottom - 1};
        canvas.Pen.Color = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        canvas.Polyline(std::array{bottom_left, rect.TopLeft(), top_right});
        canvas.Pen.Color = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        canvas.Polyline(std::array{top_right, rect.BottomRight() - TPoint{1, 1}, bottom_left - TPoint{1, 0}});
    }
    return rect;
}

}  // namespace

void TUniGroupBox::ShowCaption(const std::u16string& caption) { setTitle(QtCaption(caption)); }

void TUniPanel::SetBorder(const PanelBorder& border) {
    border_ = border;
    const int inset =
        ((border.BevelOuter != bvNone) + (border.BevelInner != bvNone)) * border.BevelWidth + border.BorderWidth;
    setContentsMargins(inset, inset, inset, inset);
    update();
}

void TUniPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    update();
}

void TUniPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(painter);
    TRect area = PaintBevel(canvas, ToRect(rect()), border_.BevelOuter, border_.BevelWidth);
    area = PaintBevel(canvas, area.Inflated(-border_.BorderWidth, -border_.BorderWidth), border_.BevelInner,
                      border_.BevelWidth);
    canvas.Font = CurrentFont();
    const int line = WideCanvasTextHeight(canvas, u"W"), top = (area.Top + area.Bottom - line) / 2;
    DrawCaption(canvas, Caption(), {area.Left, top, area.Right, top + line},
                TextFlags(alignment_) + TTextFlags{dtExpandTabs}, true);
}

TUniImage::TUniImage(QWidget* parent) : ClickableControl(parent) {
    picture_.OnChange = [this] {
        updateGeometry();
        update();
    };
}

void TUniImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    update();
}

QSize TUniImage::sizeHint() const {
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture_.Graphic());
    return QSize(picture_.Width(), picture_.Height()) / (bitmap != nullptr ? bitmap->Scale() : 1);
}

void TUniImage::paintEvent(QPaintEvent*) {
    if (picture_.Graphic() == nullptr) return;
    QPainter painter(this);
    TCanvas canvas(painter);
    GuardedPaint([&] { canvas.StretchDraw(ToRect(stretch_ ? rect() : QRect({}, sizeHint())), *picture_.Graphic()); });
}

}  // namespace reelpost::unicode
