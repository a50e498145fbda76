#include "image/core/attachable_view.h"

namespace reelpost::image {

int AttachableView::AddBitmapChangeListener(BitmapChangeListener listener) {
    listeners_.emplace(next_handle_, std::move(listener));
    return next_handle_++;
}

void AttachableView::DetachListeners() {
    CallListeners(true);
    listeners_.clear();
}

void AttachableView::CallListeners(bool destroying) {
    // A listener may remove itself or another.
    for (const auto& [handle, listener] : std::map(listeners_))
        if (listeners_.contains(handle)) listener(destroying);
}

}  // namespace reelpost::image
