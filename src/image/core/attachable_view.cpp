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
    // A listener may remove itself or another, and those added meanwhile wait for the next call. Each runs as a copy,
    // which outlives its removal.
    const int end = next_handle_;
    for (auto next = listeners_.begin(); next != listeners_.end() && next->first < end;) {
        const int handle = next->first;
        const BitmapChangeListener listener = next->second;
        listener(destroying);
        next = listeners_.upper_bound(handle);
    }
}

}  // namespace reelpost::image
