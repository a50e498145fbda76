#include "picture/gif_picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "picture/gif_color_reduction.h"
#include "picture/gif_exception.h"
#include "picture/gif_painter.h"
#include "picture/gif_progress.h"
#include "picture/read_ahead_stream.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/graphics/synchronize.h"

namespace reelpost::picture {

TGIFDefaults& GIFDefaults() {
    static TGIFDefaults defaults;
    return defaults;
}

TGIFPicture::TGIFPicture()
    : PaintFlags(GIFDefaults().PaintFlags),
      ReduceMethod(GIFDefaults().ReduceMethod),
      ReduceBits(GIFDefaults().ReduceBits),
      DitherKind(GIFDefaults().DitherKind),
      Encoding(GIFDefaults().Encoding),
      PainterPriority(GIFDefaults().PainterPriority),
      SpeedPercent(GIFDefaults().SpeedPercent) {
    Clear();
}

TGIFPicture::~TGIFPicture() {
    StopPainting();
    {
        std::lock_guard lock(painters_lock_);
        for (TGIFPainter* painter : active_painters_) painter->DetachImage();
        active_painters_.clear();
    }
    Clear();
}

void TGIFPicture::Clear() {
    StopPainting();
    FreeRenderBitmap();
    frames_.Clear();
    unreached_pixels_ = 0;
    kept_frames_ = kept_extensions_ = 0;
    header_.GlobalMap().Clear();
    header_.Width = header_.Height = 0;
    header_.Prepare();
    SetPalette(nullptr);
}

void TGIFPicture::SetWidth(int width) {
    for (const auto& frame : frames_)
        if (frame->Left() + frame->Width() > width) Error(kWidthTooSmall);
    if (width == header_.Width) return;
    header_.Width = width;
    FreeRenderBitmap();
    Changed();
}

void TGIFPicture::SetHeight(int height) {
    for (const auto& frame : frames_)
        if (frame->Top() + frame->Height() > height) Error(kHeightTooSmall);
    if (height == header_.Height) return;
    header_.Height = height;
    FreeRenderBitmap();
    Changed();
}

void TGIFPicture::FitScreen() {
    for (const auto& frame : frames_) {
        header_.Width = std::max<int>(header_.Width, std::min(65535, frame->Left() + frame->Width()));
        header_.Height = std::max<int>(header_.Height, std::min(65535, frame->Top() + frame->Height()));
    }
}

void TGIFPicture::RefuseScreenBeyondFrames() const {
    // Every drawing of the picture covers its screen, which a few bytes may declare at gigabytes, and composing a
    // frame takes up to four copies of it. Beyond the ordinary size it must be covered by its frames, whose pixels
    // their data bounds.
    constexpr int64_t kOrdinaryScreen = 12 << 20;
    const int64_t screen = int64_t{Width()} * Height();
    int64_t framed = 0;
    for (const auto& frame : frames_) framed += int64_t{frame->Width()} * frame->Height();
    // A picture without frames draws nothing.
    if (frames_.Count() > 0 && screen > kOrdinaryScreen && screen > framed) Error(kTooLargeForData);
}

bool TGIFPicture::KeepFrame() { return ++kept_frames_ <= kMostFrames; }

bool TGIFPicture::KeepExtension() { return ++kept_extensions_ <= kMostExtensions; }

bool TGIFPicture::LeaveUnreached(int64_t pixels) {
    // Frames of a few bytes each that claim a great many pixels would otherwise add up to gigabytes.
    unreached_pixels_ += pixels;
    return unreached_pixels_ <= kMostUnreachedPixels;
}

TGIFVersionKind TGIFPicture::GetVersion() const {
    TGIFVersionKind version = verNone;
    for (const auto& frame : frames_) {
        version = std::max(version, frame->GetVersion());
        if (version == ver89a) break;
    }
    return version;
}

int TGIFPicture::GetColorResolution() const {
    int resolution = header_.GetColorResolution();
    for (const auto& frame : frames_) resolution = std::max(resolution, frame->GetColorResolution());
    return resolution;
}

int TGIFPicture::GetBitsPerPixel() const {
    int bits = header_.GetBitsPerPixel();
    for (const auto& frame : frames_) bits = std::max(bits, frame->GetBitsPerPixel());
    return bits;
}

int TGIFPicture::Add(std::unique_ptr<TGIFSubImage> frame) {
    const int index = frames_.Add(std::move(frame));
    FreeRenderBitmap();
    Changed();
    return index;
}

int TGIFPicture::Add(const TPersistent& source) {
    if (dynamic_cast<const TGraphic*>(&source) == nullptr && dynamic_cast<const TGIFSubImage*>(&source) == nullptr)
        Error("Object type not supported for operation");
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(source);
    return Add(std::move(frame));
}

// The stream

void TGIFPicture::LoadFromStream(TStream& source) {
    TGIFProgress progress(this, *this, "Loading...");
    progress.redraw_now = true;
    Clear();
    // The blocks are read a few bytes at a time.
    TReadAheadStream stream(source);
    const int64_t start = stream.Position();
    try {
        header_.LoadFromStream(stream);
        if (int64_t{Width()} * Height() > kMostPixels) ErrorTooLarge(Width(), Height());
        frames_.LoadFromStream(stream, *this);
        FitScreen();
        RefuseScreenBeyondFrames();
        TGIFTrailer(this).LoadFromStream(stream);
    } catch (...) {
        stream.SetPosition(start);
        throw;
    }
    Changed();
}

void TGIFPicture::SaveToStream(TStream& stream) const {
    // Saving fixes the packed fields from the tables, which changes no content.
    const_cast<TGIFPicture*>(this)->Write(stream);
}

void TGIFPicture::Write(TStream& stream) {
    TGIFProgress progress(this, *this, "Saving...");
    progress.redraw_now = true;
    header_.SaveToStream(stream);
    frames_.SaveToStream(stream);
    TGIFTrailer(this).SaveToStream(stream);
}

void TGIFPicture::WriteData(TStream& stream) {
    if (GIFDefaults().OptimizeOnWriteData)
        Optimize({gofCrop, gofMerge, gofCleanup, gofSortColorMaps, gofReduceColors}, grmNone, 8, gdkNearest);
    Write(stream);
}

// Copies

void TGIFPicture::Assign(const TPersistent& source) {
    if (&source == this) return;
    if (const auto* image = dynamic_cast<const TGIFPicture*>(&source)) return CopyFrom(*image);
    if (dynamic_cast<const TGraphic*>(&source) == nullptr && dynamic_cast<const TGIFSubImage*>(&source) == nullptr)
        return TGraphic::Assign(source);
    Clear();
    auto frame = std::make_unique<TGIFSubImage>(this);
    try {
        frame->Assign(source);
    } catch (const EConvertError&) {
        return TGraphic::Assign(source);
    }
    Add(std::move(frame));
}

void TGIFPicture::CopyFrom(const TGIFPicture& source) {
    Clear();
    OnProgress = source.OnProgress;
    OnWarningReport = source.OnWarningReport;
    struct Forget {
        TGIFPicture& image;
        ~Forget() {
            image.OnProgress = nullptr;
            image.OnWarningReport = nullptr;
        }
    } forget{*this};
    TGIFProgress progress(this, *this, "Copying...");
    header_.Assign(source.header_);
    PainterPriority = source.PainterPriority;
    BackdropColor = source.BackdropColor;
    PaintFlags = source.PaintFlags;
    ReduceMethod = source.ReduceMethod;
    DitherKind = source.DitherKind;
    FixedFrame = source.FixedFrame;
    OnAnimationStart = source.OnAnimationStart;
    OnFrameShow = source.OnFrameShow;
    OnFrameShown = source.OnFrameShown;
    OnAnimationRepeat = source.OnAnimationRepeat;
    OnAnimationEnd = source.OnAnimationEnd;
    const int count = source.frames_.Count();
    for (int i = 0; i < count; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(this);
        frame->Assign(*source.frames_[i]);
        Add(std::move(frame));
        progress.Running((i + 1) * 100 / count);
    }
    FitScreen();
}

namespace {

/// The first colour from `start` on that `used` does not hold, as 0x00BBGGRR.
TColor UnusedColor(const std::vector<bool>& used, TColor start) {
    TColor color = start & 0xFFFFFF;
    while (used[color]) color = (color + 1) & 0xFFFFFF;
    return color;
}

/// Gives the pixels that a transparent first frame leaves out, by its transparent colour or by lying outside it, a
/// colour that no other pixel has, and makes that the bitmap's transparent colour, so that whoever converts the bitmap
/// can leave out just those pixels.
void KeyTransparentPixels(TGIFSubImage& frame, TBitmap& bitmap) {
    if (frame.Empty() || !frame.Transparent()) return;
    const ScopedPixels decoded(frame);
    const int key = frame.TransparentIndex();
    const auto is_transparent = [&](int x, int y) {
        x -= frame.Left();
        y -= frame.Top();
        return x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height() ||
               std::as_const(frame).Data()[int64_t{y} * frame.Width() + x] == key;
    };
    std::vector<bool> used(size_t{1} << 24);
    // A bitmap of the frame's own indexes keeps them when the transparent pixels alone use the key's entry.
    bool own_entry = bitmap.PixelFormat() == pf8bit && key < std::ssize(bitmap.Palette());
    for (int y = 0; y < bitmap.Height() && own_entry; ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width() && own_entry; ++x) own_entry = (row[x] == key) == is_transparent(x, y);
    }
    if (own_entry) {
        std::vector<TColor> palette = bitmap.Palette();
        for (size_t i = 0; i < palette.size(); ++i)
            if (int(i) != key) used[palette[i] & 0xFFFFFF] = true;
        palette[key] = UnusedColor(used, palette[key]);
        bitmap.SetPalette(palette);
        bitmap.SetTransparentColor(palette[key]);
        return;
    }
    bitmap.SetPixelFormat(pf24bit);
    std::vector<uint32_t> row(bitmap.Width());
    const auto to_color = [](uint32_t argb) { return RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF); };
    for (int y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadArgb(0, y, row);
        for (int x = 0; x < bitmap.Width(); ++x)
            if (!is_transparent(x, y)) used[to_color(row[x])] = true;
    }
    const TColor color = UnusedColor(used, frame.ActiveColorMap().GetColor(key));
    const uint32_t argb = 0xFF000000 | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
    for (int y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadArgb(0, y, row);
        for (int x = 0; x < bitmap.Width(); ++x)
            if (is_transparent(x, y)) row[x] = argb;
        bitmap.WriteArgb(0, y, row);
    }
    bitmap.SetTransparentColor(color);
}

}  // namespace

void TGIFPicture::AssignTo(TPersistent& target) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&target)) {
        TBitmap* rendered = const_cast<TGIFPicture*>(this)->GetRenderBitmap();
        bitmap->Assign(rendered ? *rendered : TBitmap());
        if (rendered) KeyTransparentPixels(*frames_[0], *bitmap);
        return;
    }
    TGraphic::AssignTo(target);
}

// Bitmap and palette

TBitmap* TGIFPicture::GetRenderBitmap() {
    if (Empty()) return nullptr;
    if (render_bitmap_) return render_bitmap_.get();
    render_bitmap_ = std::make_unique<TBitmap>();
    render_bitmap_->OnChange = [this] { Changed(); };
    TGIFSubImage& first = *frames_[0];
    if (first.Width() == Width() && first.Height() == Height() && first.GetBitmap()) {
        render_bitmap_->Assign(*first.GetBitmap());
    } else {
        TBitmap composed(Width(), Height(), pf8bit);
        if (const HPALETTE palette = GetPalette()) composed.SetPalette(palette->Colors());
        *render_bitmap_ = std::move(composed);
        first.Draw(render_bitmap_->Canvas(), render_bitmap_->Canvas().ClipRect(), false, false);
    }
    render_bitmap_->OnChange = [this] { Changed(); };
    return render_bitmap_.get();
}

TBitmap& TGIFPicture::NewRenderBitmap() {
    if (render_bitmap_) return *render_bitmap_;
    TBitmap bitmap(Width(), Height(), pf24bit);
    render_bitmap_ = std::make_unique<TBitmap>(std::move(bitmap));
    render_bitmap_->OnChange = [this] { Changed(); };
    return *render_bitmap_;
}

void TGIFPicture::FreeRenderBitmap() {
    {
        std::lock_guard lock(painters_lock_);
        if (ScreenPainter != nullptr) ScreenPainter->Stop();
    }
    render_bitmap_.reset();
}

HPALETTE TGIFPicture::GetPalette() {
    if (is_inside_get_palette_) Error("No global or local color table defined");
    is_inside_get_palette_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{is_inside_get_palette_};
    if (render_bitmap_ && render_bitmap_->PixelFormat() <= pf8bit)
        return TLogPalette::FromColors(render_bitmap_->Palette(), 4);
    if (palette_) return palette_;
    if (UsesDithering()) {
        palette_ = WebPalette();
    } else if (header_.GlobalMap().Count() > 0) {
        palette_ = header_.GlobalMap().ExportPalette();
    } else {
        return frames_.Count() > 0 ? frames_[0]->GetPalette() : nullptr;
    }
    return palette_;
}

void TGIFPicture::SetPalette(HPALETTE palette) {
    if (palette == palette_) return;
    palette_ = std::move(palette);
    if (render_bitmap_) {
        FreeRenderBitmap();
        PaletteModified = true;
        Changed();
    }
}

bool TGIFPicture::UsesDithering() const {
    return PaintFlags.Has(gpfDither) && (!PaintFlags.Has(gpfAutoDither) || GIFDefaults().AutoDitherActive);
}

// Drawing

void TGIFPicture::Draw(TCanvas& canvas, const TRect& rect) const {
    auto& self = const_cast<TGIFPicture&>(*this);
    if (self.is_drawing_ || Empty()) return;
    self.is_drawing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{self.is_drawing_};
    if (frames_.Count() == 1 || !PaintFlags.Has(gpfAnimate)) {
        const int index = FixedFrame >= 0 && FixedFrame < frames_.Count() ? FixedFrame : 0;
        return frames_[index]->Draw(canvas, rect, PaintFlags.Has(gpfTile), PaintFlags.Has(gpfTransparent));
    }
    if (!render_bitmap_ || PaintFlags.Has(gpfDirect)) return self.DrawAnimated(canvas, rect);
    self.DrawRenderBitmap(canvas, rect);
}

void TGIFPicture::DrawAnimated(TCanvas& canvas, const TRect& rect) {
    TGIFPainter* painter = nullptr;
    {
        std::unique_lock lock(painters_lock_);
        if (ScreenPainter != nullptr && ScreenPainter->PaintsOn(canvas) && ScreenPainter->PaintRect() == rect) return;
        lock.unlock();
        if (ScreenPainter != nullptr) StopScreenPainter();
        lock.lock();
        TCanvas* target = &canvas;
        TRect target_rect = rect;
        if (!PaintFlags.Has(gpfDirect)) {
            TBitmap& render = NewRenderBitmap();
            // The current background, stretched to the logical screen. A window's surface cannot be read back:
            // there the canvas's brush stands for what lies behind the picture.
            if (canvas.Bitmap() != nullptr) {
                render.Canvas().CopyRect(render.Bounds(), *canvas.Bitmap(), rect);
            } else {
                render.Canvas().Brush = {ColorToRGB(canvas.Brush.Color), bsSolid};
                render.Canvas().FillRect(render.Bounds());
            }
            target = &render.Canvas();
            target_rect = render.Bounds();
        }
        painter = StartPainter(&ScreenPainter, *target, PaintFlags, target_rect);
        if (painter != nullptr) painter->Start();
    }
    if (PaintFlags.Has(gpfDirect) || !render_bitmap_) return;
    // The painter shows its first frame in a call to this thread, or ends, which wakes the wait.
    if (painter != nullptr)
        WaitWhileSynchronizing([&] {
            std::lock_guard lock(painters_lock_);
            return ScreenPainter != painter || painter->Started() || painter->Terminated();
        });
    DrawRenderBitmap(canvas, rect);
}

void TGIFPicture::DrawRenderBitmap(TCanvas& canvas, const TRect& rect) {
    if (!render_bitmap_) return;
    if (!PaintFlags.Has(gpfTile)) return canvas.StretchDraw(rect, *render_bitmap_);
    for (int y = rect.Top; y < rect.Bottom; y += std::max(1, Height()))
        for (int x = rect.Left; x < rect.Right; x += std::max(1, Width()))
            canvas.StretchDraw(TRect::At({x, y}, {Width(), Height()}), *render_bitmap_);
}

TGIFPainter* TGIFPicture::StartPainter(TGIFPainter** ref, TCanvas& canvas, TGIFPaintFlags flags, const TRect& rect) {
    if (Empty() || rect.IsEmpty()) {
        if (ref) *ref = nullptr;
        return nullptr;
    }
    if (frames_.Count() == 1) flags -= {gpfThreaded, gpfAnimate};
    auto* painter = TGIFPainter::CreateRef(ref, *this, flags, rect, canvas);
    if (flags.Has(gpfThreaded)) {
        painter->SetPriority(PainterPriority);
        return painter;
    }
    painter->RunHere();
    if (ref) *ref = nullptr;
    return nullptr;
}

void TGIFPicture::StopScreenPainter() {
    // Asked again whenever a call has run or a painter has ended; one that a call started is stopped too.
    WaitWhileSynchronizing([&] {
        std::lock_guard lock(painters_lock_);
        if (ScreenPainter == nullptr) return true;
        ScreenPainter->Stop();
        // A painter whose call runs in this thread, as a handler may stop it, ends once the call returns.
        return !ScreenPainter->Threaded() || (ScreenPainter->InCall() && IsMainThread());
    });
    render_bitmap_.reset();
}

void TGIFPicture::StopPainting() {
    WaitWhileSynchronizing([&] {
        std::lock_guard lock(painters_lock_);
        bool threaded = false;
        for (auto it = active_painters_.rbegin(); it != active_painters_.rend(); ++it) {
            (*it)->Stop();
            threaded |= (*it)->Threaded() && !((*it)->InCall() && IsMainThread());
        }
        return !threaded;
    });
    render_bitmap_.reset();
}

// Clipboard

void TGIFPicture::SaveToClipboardFormat() const {
    if (Empty()) return;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) Error("Failed to store GIF on clipboard");
    TMemoryStream bytes;
    SaveToStream(bytes);
    auto data = std::make_unique<QMimeData>();
    if (TBitmap* bitmap = const_cast<TGIFPicture*>(this)->GetRenderBitmap()) data->setImageData(ToQImage(*bitmap));
    data->setData(kGIFClipboardFormat, QByteArray(reinterpret_cast<const char*>(bytes.Data().data()), bytes.Size()));
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void TGIFPicture::LoadFromClipboardFormat() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const QMimeData* data = application != nullptr ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (data != nullptr && data->hasFormat(kGIFClipboardFormat)) {
        const QByteArray bytes = data->data(kGIFClipboardFormat);
        ViewStream stream({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
        return LoadFromStream(stream);
    }
    if (data == nullptr || !data->hasImage()) Error("Unsupported clipboard format");
    TBitmap bitmap;
    AssignQImage(bitmap, qvariant_cast<QImage>(data->imageData()));
    Assign(bitmap);
}

// Reports

void TGIFPicture::ReportWarning(TPersistent& sender, const std::string& message) {
    if (OnWarningReport) OnWarningReport(sender, 1, message);
}

void TGIFPicture::Progress(TPersistent& sender, TProgressStage stage, int percent_done, bool redraw_now,
                           const std::string& message) {
    if (OnProgress) OnProgress(sender, stage, percent_done, redraw_now, TRect{}, message);
}

}  // namespace reelpost::picture
