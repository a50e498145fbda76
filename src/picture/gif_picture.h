#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "picture/gif_header.h"
#include "picture/gif_sub_image.h"
#include "platform/base/flag_set.h"
#include "platform/graphics/graphic.h"

namespace reelpost::picture {

class TGIFPainter;

enum TGIFPaintFlag {
    gpfThreaded,
    gpfTransparent,
    gpfAnimate,
    gpfRepeat,
    gpfRepeatForever,
    gpfCheckCanvas,
    gpfDirect,
    gpfClearOnRepeat,
    gpfTile,
    gpfDither,
    gpfAutoDither,
};
using TGIFPaintFlags = FlagSet<TGIFPaintFlag>;

enum TGIFReduceMethod : uint8_t {
    grmNone,
    grmSystem20,
    grmHalftone,
    grmFourGrays,
    grmBlackWhite,
    grmGray256,
    grmWebSafe,
    grmOctree,
    grmOctreeSystem,
    grmCustom,
};

enum TGIFDitherKind : uint8_t {
    gdkNearest,
    gdkFloydSteinberg,
    gdkStucki,
    gdkSierra,
    gdkJaJuNi,
    gdkSteveArche,
    gdkBurkes,
};

enum TGIFEncoding : uint8_t { gecLZW, gecRLE };

enum TGIFOptimizeFlag { gofCrop, gofMerge, gofCleanup, gofSortColorMaps, gofReduceColors };
using TGIFOptimizeFlags = FlagSet<TGIFOptimizeFlag>;

enum TProgressStage { psStarting, psRunning, psEnding };

/// The clipboard format that holds a GIF file's bytes, named "GIF Image".
inline constexpr char kGIFClipboardFormat[] = "application/x-qt-windows-mime;value=\"GIF Image\"";

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TProgressEvent = std::function<void(TPersistent& sender, TProgressStage stage, int percent_done, bool redraw_now,
                                          const TRect& rect, const std::string& message)>;
/// Severity 1 is a warning, the only kind there is.
using TGIFWarningEvent = std::function<void(TPersistent& sender, uint8_t severity, const std::string& message)>;
using TNotifyEvent = std::function<void(TPersistent& sender)>;

/// Settings that every new image starts with.
struct TGIFDefaults {
    TGIFPaintFlags PaintFlags = TGIFPaintFlags::FromBits(0x068F);
    TGIFReduceMethod ReduceMethod = grmWebSafe;
    int ReduceBits = 8;
    TGIFDitherKind DitherKind = gdkNearest;
    TGIFEncoding Encoding = gecLZW;
    TThreadPriority PainterPriority = tpNormal;
    int SpeedPercent = 100;
    /// Each frame renders its bitmap as soon as it is loaded.
    bool RenderOnLoad = false;
    /// `WriteData` optimizes the image first.
    bool OptimizeOnWriteData = false;
    /// The screen shows 256 colours or fewer.
    bool AutoDitherActive = false;
};
TGIFDefaults& GIFDefaults();

/// A GIF 87a or 89a picture with any number of frames, which it can animate.
class TGIFPicture : public TGraphic {
public:
    TGIFPicture();
    TGIFPicture(const TGIFPicture&) = delete;
    ~TGIFPicture() override;

    TGIFImageList& Images() { return frames_; }
    const TGIFImageList& Images() const { return frames_; }
    TGIFHeader& Header() { return header_; }
    const TGIFHeader& Header() const { return header_; }
    TGIFGlobalColorMap& GlobalColorMap() { return header_.GlobalMap(); }

    int Width() const override { return header_.Width; }
    int Height() const override { return header_.Height; }
    /// Raises when a frame would no longer fit.
    void SetWidth(int width);
    void SetHeight(int height);
    bool Empty() const override { return frames_.Count() == 0; }
    /// Only the very same image.
    bool Equals(const TGraphic& other) const { return &other == this; }
    /// Grows the logical screen so that every frame fits.
    void FitScreen();

    TGIFVersionKind GetVersion() const;
    int GetColorResolution() const;
    int GetBitsPerPixel() const;
    TColor GetBackgroundColor() { return header_.GetBackgroundColor(); }

    /// Makes a frame of a graphic, or appends a frame; answers its index.
    int Add(const TPersistent& source);
    int Add(std::unique_ptr<TGIFSubImage> frame);
    void Clear();

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    /// The stored form of the picture: optimized first when the defaults ask for it.
    void WriteData(TStream& stream) override;

    void Assign(const TPersistent& source) override;

    /// The picture composed at the logical screen's size; nil when empty.
    TBitmap* GetRenderBitmap();
    TBitmap& NewRenderBitmap();
    void FreeRenderBitmap();
    HPALETTE GetPalette();
    void SetPalette(HPALETTE palette);
    bool UsesDithering() const;
    bool PaletteModified = false;

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    /// Ends every painter, and waits for the threaded ones.
    void StopPainting();
    void StopScreenPainter();
    /// Makes a painter; one that is not threaded has already run when this returns nil.
    TGIFPainter* StartPainter(TGIFPainter** ref, TCanvas& canvas, TGIFPaintFlags flags, const TRect& rect);
    /// The painters that work on this image, and `ScreenPainter`, under their lock.
    std::recursive_mutex& PaintersLock() { return painters_lock_; }
    std::vector<TGIFPainter*>& ActivePainters() { return active_painters_; }

    /// Puts the picture on the clipboard as a bitmap and as GIF bytes in the format "GIF Image"; nothing when empty.
    void SaveToClipboardFormat() const;
    /// Takes the GIF bytes from the clipboard, or else its bitmap.
    void LoadFromClipboardFormat();

    void Optimize(TGIFOptimizeFlags options, TGIFReduceMethod method, int reduction_bits, TGIFDitherKind dither);

    virtual void ReportWarning(TPersistent& sender, const std::string& message);
    void Progress(TPersistent& sender, TProgressStage stage, int percent_done, bool redraw_now,
                  const std::string& message);
    void NotifyChanged() { Changed(); }

    TGIFPaintFlags PaintFlags;
    TGIFReduceMethod ReduceMethod;
    int ReduceBits;
    TGIFDitherKind DitherKind;
    TGIFEncoding Encoding;
    TThreadPriority PainterPriority;
    /// Waits are scaled by 100 / speed. A threaded painter pauses at 0 and does not wait below.
    std::atomic<int> SpeedPercent;
    /// The frame shown when not animating; out of range means frame 0.
    int FixedFrame = -1;
    /// For restoring to the background; `clNone` uses the GIF's background colour.
    TColor BackdropColor = clNone;
    TGIFPainter* ScreenPainter = nullptr;

    TProgressEvent OnProgress;
    TGIFWarningEvent OnWarningReport;
    TNotifyEvent OnAnimationStart, OnFrameShow, OnFrameShown, OnAnimationRepeat, OnAnimationEnd;

protected:
    void AssignTo(TPersistent& target) const override;

private:
    void DrawAnimated(TCanvas& canvas, const TRect& rect);
    void DrawRenderBitmap(TCanvas& canvas, const TRect& rect);
    void CopyFrom(const TGIFPicture& source);
    void Write(TStream& stream);
    /// Raises for a logical screen far larger than its frames.
    void RefuseScreenBeyondFrames() const;
    /// Counts pixels of a frame that its data cannot reach; false once the frames together leave too many.
    bool LeaveUnreached(int64_t pixels);
    /// Count a frame or an extension that loading keeps; false beyond the most of them that a picture keeps.
    bool KeepFrame();
    bool KeepExtension();
    friend class TGIFSubImage;
    friend class TGIFImageList;
    friend class TGIFExtensionList;

    bool is_drawing_ = false;
    bool is_inside_get_palette_ = false;
    TGIFHeader header_{this};
    TGIFImageList frames_{this};
    HPALETTE palette_;
    std::recursive_mutex painters_lock_;
    std::vector<TGIFPainter*> active_painters_;
    std::unique_ptr<TBitmap> render_bitmap_;
    int64_t unreached_pixels_ = 0;
    int kept_frames_ = 0;
    int kept_extensions_ = 0;
};

}  // namespace reelpost::picture
