#include "image/views/view_transitions.h"

#include <QTimer>

#include "platform/graphics/canvas.h"
#include "platform/gui/message_box.h"

namespace reelpost::image {
namespace {

/// A timer that belongs to the view's window, so that its ticks come on the view's thread and end with it.
class WindowTimer : public TransitionTimer {
public:
    WindowTimer(QObject& window, std::function<void()> tick) : timer_(new QTimer(&window)) {
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(tick));
    }
    ~WindowTimer() override { delete timer_; }

    void SetInterval(int milliseconds) override { timer_->setInterval(milliseconds); }
    void SetEnabled(bool enabled) override { enabled ? timer_->start() : timer_->stop(); }

private:
    QTimer* timer_;
};

}  // namespace

ViewTransitions::ViewTransitions(TRasterView& view, Hooks hooks) : view_(view), hooks_(std::move(hooks)) {
    engine_ = std::make_unique<TRasterTransitionEffects>(*this);
}

ViewTransitions::~ViewTransitions() { engine_.reset(); }

void ViewTransitions::UnlockTransitionUpdateNoRefresh() {
    // Until the next paint the window keeps the last frame, as it keeps any other picture.
    shown_.reset();
    view_.UnlockUpdateNoRefresh();
}

void ViewTransitions::ShowTransitionFrame(const TBitmap& frame) {
    shown_ = frame;
    shown_->SetScale(FrameScale);
    view_.Repaint();
}

bool ViewTransitions::PaintFrame(TCanvas& canvas) const {
    if (!shown_) return false;
    const TSize size = shown_->LogicalSize();
    canvas.CopyRect({0, 0, size.Width, size.Height}, *shown_, {0, 0, size.Width, size.Height});
    return true;
}

bool ViewTransitions::PaintTransitionBackground(TCanvas& canvas) {
    if (!hooks_.PaintBackground) return false;
    hooks_.PaintBackground(canvas);
    return true;
}

std::unique_ptr<TransitionTimer> ViewTransitions::CreateTransitionTimer(std::function<void()> tick) {
    return std::make_unique<WindowTimer>(view_, [tick = std::move(tick)] { Guarded(tick); });
}

}  // namespace reelpost::image
