#include "image/codecs/common/read_target.h"
#include "image/codecs/gif/gif.h"
#include "image/io/formats/format_driver.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

constexpr uint8_t kRestoreBackground = 2;
constexpr uint8_t kRestorePrevious = 3;

/// Lays the frames of an animation over one another, as a viewer does.
class Composition {
public:
    /// The screen that `frame`, which `params` describe, is laid on.
    static TSize ScreenFor(const TRasterBitmap& frame, const TIOParamsVals& params) {
        return {std::max(params.GIFScreenWidth, frame.Width()), std::max(params.GIFScreenHeight, frame.Height())};
    }

    /// Whether `frame` hides the whole of its screen, so that laying it there would change nothing.
    static bool Covers(const TRasterBitmap& frame, const TIOParamsVals& params) {
        return params.GIFXPos == 0 && params.GIFYPos == 0 && ScreenFor(frame, params) == frame.Size();
    }

    /// `params` describe `frame`.
    void Add(const TRasterBitmap& frame, const TIOParamsVals& params) {
        const TColor background = TRGBToColor(params.GIFBackground);
        DisposeOfLastFrame(background);
        Cover(ScreenFor(frame, params), background);

        last_area_ = TRect::At({params.GIFXPos, params.GIFYPos}, frame.Size());
        last_disposal_ = params.GIFDisposalMethod;
        last_format_ = frame.PixelFormat();
        has_color_ = has_color_ || last_format_ != ra1g;
        if (last_disposal_ == kRestorePrevious) KeepUnder(last_area_.Intersected(screen_.Bounds()));
        Draw(frame, last_area_);
    }

    /// In the last frame's pixel format, unless that would lose the colours of the others.
    void CopyTo(TRasterBitmap& target) const {
        if (screen_.HasNoImage()) return;
        target.Assign(screen_);
        if (last_format_ != ra1g || !has_color_) target.ChangePixelFormat(last_format_);
    }

private:
    void DisposeOfLastFrame(TColor background) {
        if (last_disposal_ == kRestoreBackground) Clear(last_area_, background);
        if (last_disposal_ == kRestorePrevious) Restore();
    }

    /// Keeps what a frame is about to cover, rather than the whole screen, which many small frames would each copy.
    void KeepUnder(const TRect& area) {
        kept_area_ = area;
        kept_colors_.resize(size_t(area.Width()) * area.Height());
        kept_alpha_.resize(kept_colors_.size());
        const TRasterBitmap& alpha = *screen_.GetAlphaChannel();
        for (int y = 0; y < area.Height(); ++y) {
            std::copy_n(screen_.Row<TRGB>(area.Top + y) + area.Left, area.Width(), &kept_colors_[y * area.Width()]);
            std::copy_n(alpha.RowPointer(area.Top + y) + area.Left, area.Width(), &kept_alpha_[y * area.Width()]);
        }
    }

    void Restore() {
        const TRect& area = kept_area_;
        TRasterBitmap& alpha = *screen_.GetAlphaChannel();
        for (int y = 0; y < area.Height(); ++y) {
            std::copy_n(&kept_colors_[y * area.Width()], area.Width(), screen_.Row<TRGB>(area.Top + y) + area.Left);
            std::copy_n(&kept_alpha_[y * area.Width()], area.Width(), alpha.RowPointer(area.Top + y) + area.Left);
        }
    }

    void Cover(TSize size, TColor background) {
        if (screen_.HasNoImage()) {
            screen_.Reallocate(size.Width, size.Height, ra24RGB);
            Clear(screen_.Bounds(), background);
        } else if (size.Width > screen_.Width() || size.Height > screen_.Height()) {
            screen_.ResizeCanvas(std::max(size.Width, screen_.Width()), std::max(size.Height, screen_.Height()),
                                 background, 255, rhLeft, rvTop);
        }
    }

    /// A frame's pixels are opaque or invisible. Copying them is exact, which general blending is not.
    void Draw(const TRasterBitmap& frame, const TRect& area) {
        const TRect visible = area.Intersected(screen_.Bounds());
        const TRasterBitmap* frame_alpha = frame.AlphaChannel();
        TRasterBitmap& screen_alpha = *screen_.GetAlphaChannel();
        std::vector<TRGB> colors(visible.Width());
        for (int y = 0; y < visible.Height(); ++y) {
            frame.ReadRowAsRGB(0, y, colors);
            const uint8_t* shown = frame_alpha ? frame_alpha->RowPointer(y) : nullptr;
            TRGB* pixels = screen_.Row<TRGB>(area.Top + y) + area.Left;
            uint8_t* alpha = screen_alpha.RowPointer(area.Top + y) + area.Left;
            for (size_t x = 0; x < colors.size(); ++x) {
                if (shown && shown[x] == 0) continue;
                pixels[x] = colors[x];
                alpha[x] = 255;
            }
        }
    }

    void Clear(const TRect& area, TColor background) {
        screen_.FillRegion(area.Left, area.Top, area.Right - 1, area.Bottom - 1, background);
        screen_.GetAlphaChannel()->FillRegion(area.Left, area.Top, area.Right - 1, area.Bottom - 1, 0);
    }

    TRasterBitmap screen_;
    /// What the last frame covered, when it is to be given back.
    TRect kept_area_;
    std::vector<TRGB> kept_colors_;
    Bytes kept_alpha_;
    TRect last_area_;
    uint8_t last_disposal_ = 0;
    TRasterPixelFormat last_format_ = ra24RGB;
    bool has_color_ = false;
};

TRasterBitmap ReadFrame(ImageJob& job, int index, TProgressRecord progress) {
    TRasterBitmap frame;
    std::optional<TRasterMask> mask;
    job.params.SetImageIndex(index);
    job.image_count = ReadGIFStream(job.stream, frame, job.params, progress, false, &mask);
    if (job.image_count == 0 || frame.HasNoImage()) progress.Abort();
    ApplyMask(frame, mask);
    return frame;
}

/// The frames up to `wanted` in one pass, for `add`; after counting them, which also collects the comments.
void ReadFramesUpTo(ImageJob& job, int wanted, TProgressRecord progress,
                    const std::function<bool(const TRasterBitmap& frame, int index)>& add) {
    const int64_t start = job.stream.Position();
    job.params.SetImageIndex(wanted);
    job.image_count = ReadGIFStream(job.stream, job.bitmap, job.params, progress, /*params_only=*/true);
    job.stream.SetPosition(start);
    GIFImageSequence frames(job.stream, job.params, progress);
    for (int index = 0; !progress.Aborted(); ++index) {
        TRasterBitmap frame;
        std::optional<TRasterMask> mask;
        if (!frames.ReadNext(frame, &mask) || frame.HasNoImage()) return progress.Abort();
        if (progress.Aborted()) return;
        ApplyMask(frame, mask);
        if (!add(frame, index)) return;
    }
}

void LoadImage(ImageJob& job) {
    TIOParamsVals& params = job.params;
    const int wanted = params.GIFImageIndex;
    const ScopeExit restore_index([&] { params.SetImageIndex(wanted); });
    const int64_t start = job.stream.Position();

    // A damaged screen descriptor must not make the frames of a small file cover gigabytes. The screen is kept with
    // its alpha and copied once composed, so beyond this size the frames must cover it, as their data bounds them.
    constexpr int64_t kOrdinaryScreen = 12 << 20;
    const int64_t most_pixels = (job.stream.Size() - start) * kMostGIFPixelsPerByte;
    int64_t framed = 0;
    Composition composition;
    // Answers whether to go on to the next frame.
    const auto add = [&](const TRasterBitmap& frame, int index) {
        const TSize screen = Composition::ScreenFor(frame, params);
        framed += int64_t{frame.Width()} * frame.Height();
        if (job.image_count == 1 && Composition::Covers(frame, params)) {
            job.bitmap.Assign(frame);
        } else if (!IsPlausibleSize(screen.Width, screen.Height, most_pixels) ||
                   int64_t{screen.Width} * screen.Height > std::max(framed, kOrdinaryScreen)) {
            job.progress.Abort();
            return false;
        } else {
            composition.Add(frame, params);
            params.GIFDisposalMethod = kRestoreBackground;
            params.GIFXPos = params.GIFYPos = 0;
        }
        job.progress.Report(Round(index * 100.0 / job.image_count));
        return index != wanted && index + 1 < job.image_count;
    };
    if (wanted == 0) {
        const TRasterBitmap frame = ReadFrame(job, 0, job.progress);
        if (!job.progress.Aborted()) add(frame, 0);
    } else {
        // With several frames to read, progress counts frames rather than rows.
        ReadFramesUpTo(job, wanted, wanted < 1 ? job.progress : TProgressRecord{.Aborting = job.progress.Aborting},
                       add);
    }
    composition.CopyTo(job.bitmap);
    job.background = TRGBToColor(params.GIFTransparent ? params.GIFTransparentColor : params.GIFBackground);
}

void ReadParams(ImageJob& job) { ReadGIFStream(job.stream, job.bitmap, job.params, job.progress, true); }

void SaveImage(ImageJob& job) { WriteGIFStream(job.stream, job.bitmap, job.params, job.progress); }

}  // namespace

constexpr FormatDriver kGIFDriver{
    ioGIF, "GIF", LoadImage, ReadParams, SaveImage, /*saves_any_pixel_format=*/true, /*sets_view_dpi=*/false};

}  // namespace reelpost::image
