// A second view that shows the whole image, with a rectangle for the part that this one shows.
#include "image/views/image_view.h"

namespace reelpost::image {

void TImageView::SetNavigator(TImageView* navigator) {
    if (navigator_) {
        navigator_->OnSelectionChanging = nullptr;
        navigator_->SetExternalBitmap(nullptr);
    }
    navigator_ = navigator;
    if (!navigator) return;
    navigator->SetEnableAlphaChannel(enable_alpha_channel_);
    navigator->AutoFit = true;
    navigator->SetMouseInteract({miSelect});
    navigator->SelectionBase = rasbBitmap;
    navigator->SelectionOptions = {rasoMoveable, rasoCanScroll};
    navigator->SetExternalBitmap(current_image_);
    navigator->OnSelectionChanging = [this](TComponent*) { NavigatorMoved(); };
    FollowNavigator();
}

void TImageView::CallBitmapChangeListeners() {
    TRasterView::CallBitmapChangeListeners();
    // The navigator never keeps an image that this view has let go of.
    if (navigator_) {
        navigator_->SetExternalBitmap(current_image_);
        FollowNavigator();
    }
}

void TImageView::FollowNavigator() {
    if (!navigator_ || in_navigator_) return;
    in_navigator_ = true;
    Repaint();
    const int a = ScreenToBitmapX(offset_x_), b = ScreenToBitmapY(offset_y_);
    const int c = ScreenToBitmapX(offset_x_ + extent_x_), d = ScreenToBitmapY(offset_y_ + extent_y_);
    navigator_->SelectionFixedWidth = c - a;
    navigator_->SelectionFixedHeight = d - b;
    navigator_->SetSelectionAspectRatio(0);
    navigator_->SelectRect(a, b, c, d, 0);
    in_navigator_ = false;
}

void TImageView::NavigatorMoved() {
    if (!navigator_ || in_navigator_) return;
    in_navigator_ = true;
    SetViewXY(Round(navigator_->SelX1() * zoom_x_ / 100), Round(navigator_->SelY1() * zoom_y_ / 100));
    in_navigator_ = false;
}

}  // namespace reelpost::image
