#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>

#include "picture/gif_picture.h"

namespace reelpost::picture {

/// Composes frames the way their disposal methods ask, in bitmaps of the target rectangle's size.
class TGIFComposer {
public:
    TGIFComposer(TGIFPicture& image, TGIFPaintFlags flags, const TRect& rect, TCanvas& canvas);

    bool HasBackup() const { return backup_ != nullptr; }
    /// Paints frame `index` with `disposal` after a frame with `old_disposal`.
    void PaintFrame(int index, int disposal, int old_disposal);
    void PaintPlain(int index);

private:
    /// Answers the area cleared, in the backup's coordinates.
    TRect ClearBackup(TGIFSubImage& frame);
    void DrawFrame(TGIFSubImage& frame, TCanvas& target, const TRect& rect);
    /// Where drawing the frame changes a bitmap of the backup's size.
    TRect AreaOf(const TGIFSubImage& frame) const;
    /// Shows `area` of `source`, a bitmap of the backup's size, on the canvas.
    void Show(const TBitmap& source, const TRect& area);

    TGIFPicture& image_;
    TGIFPaintFlags flags_;
    TRect rect_;
    TCanvas& canvas_;
    TColor background_;
    std::unique_ptr<TBitmap> backup_, compose_, underlay_;
    /// Where the canvas may show other than the backup, so that a frame copies only what changes rather than the
    /// whole picture, which a great many small frames would otherwise repeat.
    TRect stale_;
    bool keeps_renderings_ = true;
};

/// Shows the frames of an image one after another, at their delays, on a thread of its own or in the caller.
class TGIFPainter : public TPersistent {
public:
    /// Stores the painter in `*ref`, and adds it to the image's painters.
    static TGIFPainter* CreateRef(TGIFPainter** ref, TGIFPicture& image, TGIFPaintFlags flags, const TRect& rect,
                                  TCanvas& canvas);
    TGIFPainter(const TGIFPainter&) = delete;
    ~TGIFPainter() override;

    /// Starts the thread of a threaded painter, which frees the painter when it ends.
    void Start();
    /// Runs the animation in this thread, frees the painter, and throws what ended it.
    void RunHere();
    /// Asks the painter to end, and wakes it when it waits.
    void Stop();

    bool Threaded() const { return flags_.Has(gpfThreaded); }
    bool Terminated() const { return terminated_; }
    /// Whether the GUI thread runs one of its calls now, which the painter waits for.
    bool InCall() const { return in_call_; }
    bool Started() const { return started_; }
    TCanvas* Canvas() const { return canvas_; }
    /// Whether it paints on this very canvas, not on one that went before it at the same address.
    bool PaintsOn(const TCanvas& canvas) const { return canvas_ == &canvas && !canvas_lifetime_.expired(); }
    const TRect& PaintRect() const { return rect_; }
    void SetPriority(TThreadPriority priority) { priority_ = priority; }
    /// The image is going: the painter must not touch it any more.
    void DetachImage() { image_ = nullptr; }

    /// The frame being shown, -1 when none. Handlers may set it to jump within the animation.
    std::atomic<int> ActiveFrame = -1;
    std::atomic<bool> Restart = false;
    TNotifyEvent OnAnimationStart, OnFrameShow, OnFrameShown, OnAnimationRepeat, OnAnimationEnd;

private:
    TGIFPainter(TGIFPicture& image, TGIFPaintFlags flags, const TRect& rect, TCanvas& canvas);
    void Execute();
    void Animate();
    void CleanUp();
    /// Runs on the GUI thread for a threaded painter; nothing once terminated.
    void RunSynchronized(const std::function<void()>& method);
    void FireEvent(const TNotifyEvent& handler);
    /// Waits `milliseconds`, or without end for -1, unless stopped; answers whether `Stop` woke it.
    bool Wait(int milliseconds);

    std::atomic<TGIFPicture*> image_;
    TCanvas* canvas_;
    /// A window's canvas lives for one paint event; nothing is painted once it is gone.
    std::weak_ptr<const void> canvas_lifetime_;
    TRect rect_;
    TGIFPaintFlags flags_;
    int speed_;
    TThreadPriority priority_ = tpNormal;
    std::unique_ptr<TGIFComposer> composer_;
    std::atomic<bool> terminated_ = false;
    std::atomic<bool> started_ = false;
    std::atomic<bool> in_call_ = false;
    TGIFPainter** ref_ = nullptr;
    std::mutex wait_mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
    std::exception_ptr saved_exception_;
};

/// Frame `index` as the animation shows it, composed from the frames before it at the logical screen's size,
/// over `background`.
TBitmap ComposeFrame(TGIFPicture& image, int index, TColor background);

}  // namespace reelpost::picture
