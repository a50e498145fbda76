#include "picture/gif_painter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/base/rounding.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/synchronize.h"

namespace reelpost::picture {

namespace {

constexpr int kDelayUnit = 12;  // milliseconds
constexpr int kDefaultDelay = 10, kMinimumDelay = 3, kMaximumDelay = 1000;
/// Renderings of frames of so many pixels together are kept however large the screen.
constexpr int64_t kKeptRenderingPixels = 16 << 20;

int64_t Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int MulDiv(int64_t number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = number * numerator;
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                         : (product - denominator / 2) / denominator);
}

/// A copy of an area of the canvas, when its surface can be read; else the colour alone.
std::unique_ptr<TBitmap> CopyOfArea(TCanvas& canvas, const TRect& rect, TColor color) {
    auto bitmap = std::make_unique<TBitmap>(rect.Width(), rect.Height(), pf24bit);
    bitmap->Canvas().Brush = {color, bsSolid};
    bitmap->Canvas().FillRect(bitmap->Bounds());
    if (canvas.Bitmap() != nullptr) bitmap->Canvas().CopyRect(bitmap->Bounds(), *canvas.Bitmap(), rect);
    return bitmap;
}

/// Notices a request to quit that the application receives while a painter plays in the caller's thread. The
/// application still handles it, so that its event loop ends once the painter has returned.
class QuitWatch : public QObject {
public:
    QuitWatch() { QCoreApplication::instance()->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) seen = true;
        return false;
    }
};

}  // namespace

// Composition

TGIFComposer::TGIFComposer(TGIFPicture& image, TGIFPaintFlags flags, const TRect& rect, TCanvas& canvas)
    : image_(image), flags_(flags), rect_(rect), canvas_(canvas) {
    if (image.BackdropColor != clNone) {
        background_ = ColorToRGB(image.BackdropColor);
    } else if (image.GlobalColorMap().Count() == 0) {
        background_ = ColorToRGB(clWindow);
    } else {
        background_ = image.GetBackgroundColor();
    }
    bool restores = flags.Has(gpfClearOnRepeat), restores_previous = false;
    // Each frame is rendered again when it comes round unless the renderings of all of them take a few screens.
    int64_t pixels = 0;
    for (const auto& frame : image.Images()) pixels += int64_t{frame->Width()} * frame->Height();
    keeps_renderings_ = pixels <= 4 * int64_t{image.Width()} * image.Height() + kKeptRenderingPixels;
    for (const auto& frame : image.Images()) {
        restores |= frame->Disposal() == 2;
        restores_previous |= frame->Disposal() == 3;
    }
    if (restores && flags.Has(gpfTransparent)) underlay_ = CopyOfArea(canvas, rect, background_);
    if (restores || restores_previous) {
        backup_ = CopyOfArea(canvas, rect, background_);
        backup_->Canvas().Brush = {background_, bsSolid};
    }
}

void TGIFComposer::DrawFrame(TGIFSubImage& frame, TCanvas& target, const TRect& rect) {
    frame.Draw(target, rect, flags_.Has(gpfTile), flags_.Has(gpfTransparent));
    if (!keeps_renderings_) {
        frame.FreeBitmap();
        frame.FreeMask();
    }
}

void TGIFComposer::PaintPlain(int index) { DrawFrame(*image_.Images()[index], canvas_, rect_); }

void TGIFComposer::PaintFrame(int index, int disposal, int old_disposal) {
    TGIFSubImage& frame = *image_.Images()[index];
    if (!backup_) return DrawFrame(frame, canvas_, rect_);
    const bool clear_first = flags_.Has(gpfClearOnRepeat) && index == 0;
    if (clear_first) stale_ = stale_.United(ClearBackup(frame));
    const TRect area = AreaOf(frame), changed = stale_.United(area);
    if (disposal == 3 && old_disposal < 2) {
        // Straight onto the canvas, so that the backup keeps the picture from before this frame.
        DrawFrame(frame, canvas_, rect_);
        stale_ = changed;
        return;
    }
    TBitmap* target = backup_.get();
    if (disposal == 3) {
        // Only a frame that restores what was before it needs a second copy of the picture.
        if (!compose_) {
            compose_ = std::make_unique<TBitmap>(rect_.Width(), rect_.Height(), pf24bit);
            compose_->Canvas().Brush = {background_, bsSolid};
        }
        compose_->Canvas().CopyRect(changed, *backup_, changed);
        target = compose_.get();
    }
    DrawFrame(frame, target->Canvas(), target->Bounds());
    Show(*target, changed);
    stale_ = disposal == 3 ? area : disposal == 2 ? ClearBackup(frame) : TRect{};
}

TRect TGIFComposer::AreaOf(const TGIFSubImage& frame) const {
    const TRect bounds = backup_->Bounds();
    // Stretching may reach a pixel beyond the frame's place.
    return flags_.Has(gpfTile) ? bounds : frame.ScaleRect(bounds).Inflated(1, 1).Intersected(bounds);
}

void TGIFComposer::Show(const TBitmap& source, const TRect& area) {
    if (!area.IsEmpty()) canvas_.CopyRect(area.Moved(rect_.Left, rect_.Top), source, area);
}

TRect TGIFComposer::ClearBackup(TGIFSubImage& frame) {
    // In the backup's own coordinates, which start at 0,0 whatever the target rectangle.
    const TRect bounds = backup_->Bounds();
    const auto clear = [&](const TRect& area) {
        if (flags_.Has(gpfTransparent) && underlay_) {
            backup_->Canvas().CopyRect(area, *underlay_, area);
        } else {
            backup_->Canvas().Brush = {background_, bsSolid};
            backup_->Canvas().FillRect(area);
        }
    };
    if (flags_.Has(gpfTile)) {
        const int step_x = std::max(1, image_.Width()), step_y = std::max(1, image_.Height());
        for (int y = frame.Top(); y < bounds.Bottom; y += step_y)
            for (int x = frame.Left(); x < bounds.Right; x += step_x)
                clear(TRect::At({x, y}, {frame.Width(), frame.Height()}));
        return bounds;
    }
    clear(frame.ScaleRect(bounds));
    return AreaOf(frame);
}

namespace {

int DisposalOf(const TGIFSubImage& frame) {
    const int disposal = frame.Disposal();
    return disposal > 3 ? 1 : disposal;
}

/// Composes with the painters' own drawing, which dithers as the image asks.
TBitmap ComposeByDrawing(TGIFPicture& image, int index, TColor background, TBitmap result) {
    const TColor saved_backdrop = image.BackdropColor;
    image.BackdropColor = background;
    TGIFPaintFlags flags = image.PaintFlags;
    flags += {gpfTransparent, gpfClearOnRepeat};
    flags -= {gpfTile};
    TGIFComposer composer(image, flags, result.Bounds(), result.Canvas());
    image.BackdropColor = saved_backdrop;
    int old_disposal = 1;
    for (int i = 0; i <= index; ++i) {
        TGIFSubImage& frame = *image.Images()[i];
        const int disposal = DisposalOf(frame);
        // Each frame is drawn once: a rendering kept for each would cost as much as the frames again.
        const bool rendered = frame.HasBitmap();
        if (!frame.Empty()) composer.PaintFrame(i, disposal, old_disposal);
        if (!rendered) frame.FreeBitmap();
        old_disposal = disposal;
    }
    return result;
}

}  // namespace

TBitmap ComposeFrame(TGIFPicture& image, int index, TColor background) {
    TBitmap result(image.Width(), image.Height(), pf24bit);
    result.Canvas().Brush = {background, bsSolid};
    result.Canvas().FillRect(result.Bounds());
    if (image.Empty()) return result;
    index = std::clamp(index, 0, image.Images().Count() - 1);
    if (image.UsesDithering() || background == clNone)
        return ComposeByDrawing(image, index, background, std::move(result));
    // The frames go straight into the picture, a byte of each at a time, decoded one after another: their renderings
    // would cost far more time than their pixels.
    const int width = image.Width(), height = image.Height();
    const auto covers = [&](const TGIFSubImage& frame) {
        return frame.Left() <= 0 && frame.Top() <= 0 && frame.Left() + frame.Width() >= width &&
               frame.Top() + frame.Height() >= height;
    };
    // Nothing before a frame that covers the whole picture, or clears it, shows through.
    int start = 0;
    for (int i = index - 1; i >= 0 && start == 0; --i) {
        const TGIFSubImage& frame = *image.Images()[i];
        if (frame.Empty() || !covers(frame)) continue;
        if (DisposalOf(frame) == 2)
            start = i + 1;
        else if (DisposalOf(frame) < 2 && !frame.Transparent())
            start = i;
    }
    const TColor back = ColorToRGB(background);
    const uint8_t back_bgr[3] = {GetBValue(back), GetGValue(back), GetRValue(back)};
    for (int i = start; i <= index; ++i) {
        const TGIFSubImage& frame = *image.Images()[i];
        if (frame.Empty()) continue;
        const int disposal = DisposalOf(frame);
        // Shown and then taken back, which only the last frame is not.
        if (i < index && disposal == 3) continue;
        const TRect area = frame.BoundsRect().Intersected(result.Bounds());
        if (area.IsEmpty()) continue;
        if (i < index && disposal == 2) {
            for (int y = area.Top; y < area.Bottom; ++y) {
                uint8_t* row = result.ScanLine(y) + 3 * area.Left;
                for (int x = area.Left; x < area.Right; ++x, row += 3) std::memcpy(row, back_bgr, 3);
            }
            continue;
        }
        // The frame's rendering takes its colours from this palette; entries that it does not fill are black.
        std::array<uint32_t, 256> bgr{};
        if (const HPALETTE palette = const_cast<TGIFSubImage&>(frame).GetPalette()) {
            const std::vector<TColor> colors = palette->Colors();
            for (size_t c = 0; c < std::min<size_t>(colors.size(), 256); ++c)
                bgr[c] = GetBValue(colors[c]) | GetGValue(colors[c]) << 8 | GetRValue(colors[c]) << 16;
        }
        const int key = frame.Transparent() ? frame.TransparentIndex() : -1;
        const ScopedPixels decoded(frame);
        const uint8_t* pixels = frame.Data();
        for (int y = area.Top; y < area.Bottom; ++y) {
            const uint8_t* source = pixels + int64_t{y - frame.Top()} * frame.Width() + (area.Left - frame.Left());
            uint8_t* target = result.ScanLine(y) + 3 * area.Left;
            for (int x = area.Left; x < area.Right; ++x, ++source, target += 3) {
                if (*source == key) continue;
                const uint32_t color = bgr[*source];
                target[0] = color & 0xFF;
                target[1] = color >> 8 & 0xFF;
                target[2] = color >> 16;
            }
        }
    }
    return result;
}

// The painter

TGIFPainter::TGIFPainter(TGIFPicture& image, TGIFPaintFlags flags, const TRect& rect, TCanvas& canvas)
    : image_(&image),
      canvas_(&canvas),
      canvas_lifetime_(canvas.Lifetime()),
      rect_(rect),
      flags_(flags),
      speed_(image.SpeedPercent) {
    composer_ = std::make_unique<TGIFComposer>(image, flags, rect, canvas);
}

TGIFPainter* TGIFPainter::CreateRef(TGIFPainter** ref, TGIFPicture& image, TGIFPaintFlags flags, const TRect& rect,
                                    TCanvas& canvas) {
    auto* painter = new TGIFPainter(image, flags, rect, canvas);
    std::lock_guard lock(image.PaintersLock());
    painter->ref_ = ref;
    if (ref) *ref = painter;
    image.ActivePainters().push_back(painter);
    painter->OnAnimationStart = image.OnAnimationStart;
    painter->OnFrameShow = image.OnFrameShow;
    painter->OnFrameShown = image.OnFrameShown;
    painter->OnAnimationRepeat = image.OnAnimationRepeat;
    painter->OnAnimationEnd = image.OnAnimationEnd;
    return painter;
}

TGIFPainter::~TGIFPainter() = default;

void TGIFPainter::Start() {
    if (!Threaded()) return;
    std::thread([this] {
        // Threads may lower their own priority only; the higher ones run as normal.
        constexpr int kNiceness[] = {19, 15, 5, 0, 0, 0, 0};
        if (priority_ < tpNormal) setpriority(PRIO_PROCESS, gettid(), kNiceness[priority_]);
        Execute();
        CleanUp();
        if (saved_exception_) HandleThreadException(saved_exception_);
        delete this;
    }).detach();
}

void TGIFPainter::RunHere() {
    Execute();
    CleanUp();
    const std::exception_ptr error = saved_exception_;
    delete this;
    if (error) std::rethrow_exception(error);
}

void TGIFPainter::Stop() {
    terminated_ = true;
    {
        std::lock_guard lock(wait_mutex_);
        signalled_ = true;
    }
    wake_.notify_all();
}

void TGIFPainter::CleanUp() {
    // The image may be going at this moment; it waits for the painter under the lock.
    if (TGIFPicture* image = image_.load()) {
        std::lock_guard lock(image->PaintersLock());
        if (image_ != nullptr) {
            if (ref_ && *ref_ == this) *ref_ = nullptr;
            std::erase(image->ActivePainters(), this);
            image_ = nullptr;
        }
    }
    composer_.reset();
    // Whoever stops the image's painters, or waits for this one to show its first frame, waits for this.
    WakeSynchronizeWaiters();
}

void TGIFPainter::RunSynchronized(const std::function<void()>& method) {
    if (terminated_) return;
    const auto guarded = [&] {
        // Checked again on the GUI thread: a stop may have come while the call waited in the queue.
        if (terminated_ || image_ == nullptr) return;
        in_call_ = true;
        try {
            method();
        } catch (...) {
            in_call_ = false;
            throw;
        }
        in_call_ = false;
    };
    if (Threaded()) return Synchronize(guarded);
    guarded();
}

void TGIFPainter::FireEvent(const TNotifyEvent& handler) {
    if (handler) RunSynchronized([&] { handler(*this); });
}

bool TGIFPainter::Wait(int milliseconds) {
    std::unique_lock lock(wait_mutex_);
    const auto woken = [&] { return signalled_; };
    bool signalled;
    if (milliseconds < 0) {
        wake_.wait(lock, woken);
        signalled = true;
    } else {
        signalled = wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), woken);
    }
    signalled_ = false;
    return signalled;
}

void TGIFPainter::Execute() {
    try {
        Restart = true;
        while (Restart && !terminated_) Animate();
        ActiveFrame = -1;
        FireEvent(OnAnimationEnd);
    } catch (...) {
        // Whatever a handler or a frame throws ends the painter; the drawing call or the GUI thread hears of it.
        terminated_ = true;
        saved_exception_ = std::current_exception();
    }
}

void TGIFPainter::Animate() {
    ActiveFrame = 0;
    FireEvent(OnAnimationStart);
    started_ = false;
    Restart = false;
    int loops = 1, loop_point = 0;
    bool looping = false;
    int delay = Threaded() ? 0 : 1;
    int old_disposal = 1;
    int64_t delay_start = Now();
    int old_delay = 0;
    const auto stopping = [&] { return terminated_ || Restart; };
    while ((loops != 0 || flags_.Has(gpfRepeatForever)) && !stopping()) {
        ActiveFrame = loop_point;
        if (started_) FireEvent(OnAnimationRepeat);
        do {
            bool leave = true;
            RunSynchronized([&] {
                const int index = ActiveFrame;
                leave = index >= image_.load()->Images().Count() || image_.load()->Images()[index]->Empty();
                // Rendered on the GUI thread too, which owns the frames and sees their events.
                if (!leave && delay >= 1) image_.load()->Images()[index]->GetBitmap();
            });
            if (leave || stopping()) break;
            if (delay < 1) {
                std::this_thread::yield();
            } else {
                const int64_t now = Now();
                // The speed the image had when the painter was made.
                const int speed = speed_;
                if (speed < 1) {
                    delay = Threaded() ? (speed == 0 ? -1 : 0) : 1000 * kDelayUnit;
                } else {
                    const int64_t elapsed = now - (delay_start + old_delay);
                    delay = MulDiv(delay * kDelayUnit - elapsed / 2, 100, speed);
                    old_delay = delay;
                }
                delay_start = now;
                if (Threaded()) {
                    if ((delay > 0 || speed == 0) && Wait(delay)) {
                        old_delay = 0;
                        delay_start = Now();
                    }
                } else {
                    delay = std::max(delay, 1);
                    while (delay > 0 && !stopping()) {
                        const int64_t slice_start = Now();
                        // A stop from elsewhere cuts the pause short.
                        Wait(std::min(delay, 100));
                        // The caller's window goes on answering while its picture plays.
                        if (QCoreApplication::instance() != nullptr && IsMainThread()) {
                            const QuitWatch quit;
                            QCoreApplication::processEvents();
                            if (quit.seen) terminated_ = true;
                        }
                        delay -= static_cast<int>(Now() - slice_start);
                    }
                }
            }
            if (terminated_) break;
            FireEvent(OnFrameShow);
            if (terminated_) break;
            int disposal = 1;
            int next_delay = kDefaultDelay;
            const int shown = ActiveFrame;
            RunSynchronized([&] {
                TGIFSubImage& frame = *image_.load()->Images()[shown];
                for (const auto& extension : frame.Extensions()) {
                    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get()); loop && !looping) {
                        looping = true;
                        loops = loop->LoopCount;
                        if ((loop->LoopCount == 0 || flags_.Has(gpfRepeatForever)) && Threaded()) loops = -1;
                        loop_point = shown;
                    } else if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get())) {
                        disposal = control->Disposal();
                    }
                }
                // Undefined methods leave the frame in place.
                if (disposal > 3) disposal = 1;
                if (canvas_lifetime_.expired()) {
                    if (flags_.Has(gpfCheckCanvas)) terminated_ = true;
                    return;
                }
                if (composer_->HasBackup()) {
                    composer_->PaintFrame(shown, disposal, old_disposal);
                } else {
                    composer_->PaintPlain(shown);
                }
                started_ = true;
                // Strokes on a bitmap tell nobody; whoever shows the composed picture must hear of it.
                if (!flags_.Has(gpfDirect)) image_.load()->NotifyChanged();
                if (frame.ControlExtension() != nullptr && frame.Delay() != 0) {
                    next_delay = std::max<int>(frame.Delay(), kMinimumDelay);
                    if (!Threaded()) next_delay = std::min(next_delay, kMaximumDelay);
                }
            });
            old_disposal = disposal;
            if (terminated_) break;
            delay = next_delay;
            FireEvent(OnFrameShown);
            if (terminated_) break;
            if (ActiveFrame == shown) ++ActiveFrame;
        } while (flags_.Has(gpfAnimate));
        if (loops > 0) --loops;
        if (!flags_.Has(gpfAnimate) || !flags_.Has(gpfRepeat)) break;
    }
}

}  // namespace reelpost::picture
