#include "image/views/raster_view.h"

namespace reelpost::image {

TRasterView::TRasterView(QWidget* parent) : TCustomControl(parent) { UpdateFrame(); }

void TRasterView::SetBackground(TColor color) {
    background_ = color;
    Update();
}

void TRasterView::SetBorderStyle(TBorderStyle style) {
    if (style == border_style_) return;
    border_style_ = style;
    UpdateFrame();
}

void TRasterView::SetCtl3D(bool on) {
    if (on == ctl_3d_) return;
    ctl_3d_ = on;
    UpdateFrame();
}

void TRasterView::UpdateFrame() {
    setFrameStyle(border_style_ == bsNone ? int{NoFrame} : ctl_3d_ ? StyledPanel | Sunken : QFrame::Box | Plain);
}

void TRasterView::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter();
}

void TRasterView::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave();
}

}  // namespace reelpost::image
