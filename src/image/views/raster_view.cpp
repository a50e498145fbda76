#include "image/views/raster_view.h"

namespace reelpost::image {

TRasterView::TRasterView(QWidget* parent) : TCustomControl(parent) { SetBorder(true); }

void TRasterView::SetBackground(TColor color) {
    background_ = color;
    Update();
}

void TRasterView::SetBorder(bool single, bool sunken) {
    setFrameStyle(!single ? int{NoFrame} : sunken ? StyledPanel | Sunken : QFrame::Box | Plain);
}

void TRasterView::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter();
}

void TRasterView::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave();
}

}  // namespace reelpost::image
