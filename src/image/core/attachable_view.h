#pragma once

#include <functional>
#include <map>

#include "platform/base/color.h"

namespace reelpost::inline platform {
class TBitmap;
}

namespace reelpost::image {

class TRasterBitmap;

/// All that the non-visual components know of the view they are attached to. Only `Post` may be called from a thread
/// other than the view's. Inherit it virtually, since `AttachableMultiView` extends it.
class AttachableView {
public:
    using BitmapChangeListener = std::function<void(bool destroying)>;

    AttachableView() = default;
    AttachableView(const AttachableView&) = delete;
    virtual ~AttachableView() { DetachListeners(); }

    virtual TColor Background() const = 0;
    /// A view with a fixed background ignores it.
    virtual void SetBackground(TColor) {}
    /// The image that components change in place. Without one they fall back to `GetTBitmap`.
    virtual TRasterBitmap* GetRasterBitmap() { return nullptr; }
    virtual TBitmap* GetTBitmap() { return nullptr; }

    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    /// A resolution of 0 is ignored.
    virtual void SetDpiX(int dpi) = 0;
    virtual void SetDpiY(int dpi) = 0;
    void SetDpi(int x, int y) {
        SetDpiX(x);
        SetDpiY(y);
    }

    /// Shows the image anew.
    virtual void Update() = 0;
    virtual void DoImageChange() {}

    /// Queues `call` for the view's thread. It is dropped when the view goes first.
    virtual void Post(std::function<void()> call) = 0;

    /// Answers the handle for removing it.
    int AddBitmapChangeListener(BitmapChangeListener listener);
    void RemoveBitmapChangeListener(int handle) { listeners_.erase(handle); }
    /// For when the image is another object than before, or a list of images was rearranged.
    virtual void CallBitmapChangeListeners() { CallListeners(false); }

protected:
    /// Tells the listeners that the view is going, and waits for what they run on it. A view calls this first thing
    /// in its destructor, while its image still exists.
    void DetachListeners();

private:
    void CallListeners(bool destroying);

    std::map<int, BitmapChangeListener> listeners_;
    int next_handle_ = 0;
};

}  // namespace reelpost::image
