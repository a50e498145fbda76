#include <QPainter>

#include "image/core/drawing/frame_3d.h"
#include "image/core/resample/resample.h"
#include "image/core/support/placement.h"
#include "image/views/raster_qt.h"
#include "image/views/thumbnails/image_multi_view.h"
#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

BackgroundDetails DetailsOf(const ThumbnailSettings& settings, const TPicture* wall_paper = nullptr) {
    return {settings.ChessboardSize, settings.ChessboardBrushStyle, settings.GradientEndColor, wall_paper,
            settings.WallPaperStyle};
}

int CornerSize(const ThumbnailSettings& settings, TSize box) {
    return settings.ThumbnailCornerDivisor > 0 ? std::min(box.Width, box.Height) / settings.ThumbnailCornerDivisor : 0;
}

/// Shrinks the picture to make room for its shadow, and answers where it then lies.
TRect GiveShadow(TRasterBitmap& picture, const ShadowShape& shadow) {
    const TSize size = picture.Size();
    TRasterBitmap shadowed = std::exchange(picture, TRasterBitmap(size.Width, size.Height, ra24RGB));
    shadowed.ChangePixelFormat(ra24RGB);
    AddSoftShadow(shadowed, shadow, /*grow_canvas=*/true);
    ResampleBitmap(shadowed, picture, rfTriangle);
    const auto span = [](int length, int grown) {
        const int margin = (grown - length) / 2;
        return std::pair{margin * length / grown, (length + margin) * length / grown + 1};
    };
    const auto [left, right] = span(size.Width, shadowed.Width());
    const auto [top, bottom] = span(size.Height, shadowed.Height());
    return {left, top, right, bottom};
}

std::u16string Shortened(const TCanvas& canvas, const TRasterMText& caption, int width) {
    const std::u16string& whole = caption.Caption;
    std::u16string text = whole;
    if (caption.TruncationSide == TTruncationSide::kNever) return text;
    for (size_t dropped = 2; dropped < whole.size() && canvas.TextWidth(text) > width; ++dropped) {
        text = caption.TruncationSide == TTruncationSide::kKeepStart
                   ? whole.substr(0, whole.size() - dropped).append(u"...")
                   : std::u16string(u"...").append(whole, dropped);
    }
    return text;
}

/// Draws what a box holds beside its picture.
struct BoxPainter {
    TCanvas& canvas;
    const ThumbnailSettings& settings;
    TRect box;
    bool highlighted;

    int HeightOf(const TRasterMText& caption) const {
        if (caption.Caption.empty()) return 0;
        canvas.Font = caption.Font;
        return canvas.TextHeight(caption.Caption);
    }

    void DrawCaption(const TRasterMText& caption, int top, int bottom, bool with_band) const {
        if (caption.Caption.empty()) return;
        canvas.Font = caption.Font;
        if (highlighted) canvas.Font.Color = settings.HighlightTextColor;
        canvas.Brush = {.Color = highlighted ? settings.HighlightColor : caption.Background,
                        .Style = caption.BackgroundStyle};
        if (with_band && caption.BackgroundStyle == bsSolid) canvas.FillRect({box.Left, top, box.Right, bottom});
        const std::u16string text = Shortened(canvas, caption, box.Width());
        canvas.TextOut(box.Left + (box.Width() - canvas.TextWidth(text)) / 2, top, text);
    }

    void DrawCaptions(const ImageEntry& entry) const {
        const bool flat = settings.Style == ramsFlat;
        const int floor = box.Bottom - settings.BottomGap;
        DrawCaption(entry.TopCaption, box.Top, box.Top + HeightOf(entry.TopCaption), flat);
        DrawCaption(entry.BottomCaption, floor - HeightOf(entry.BottomCaption), floor, flat);
        DrawCaption(entry.InfoCaption, box.Bottom - HeightOf(entry.InfoCaption) - 1, box.Bottom, /*with_band=*/true);
    }

    /// Leaves a background pattern visible only through the picture.
    void FillMargins(const TRect& picture, TColor color) const {
        canvas.Brush = {.Color = color};
        canvas.FillRect({box.Left, box.Top, picture.Left, box.Bottom});
        canvas.FillRect({picture.Right, box.Top, box.Right, box.Bottom});
        canvas.FillRect({picture.Left, box.Top, picture.Right, picture.Top});
        canvas.FillRect({picture.Left, picture.Bottom, picture.Right, box.Bottom});
    }

    void DrawFrames(const ImageEntry& entry, const TRect& picture) const {
        const int info_band = entry.InfoCaption.Caption.empty() ? 0 : HeightOf(entry.InfoCaption) + 3;
        const int right = box.Right - 1, bottom = box.Bottom - 1;
        if (!picture.IsEmpty())
            DrawFrame3D(canvas, {picture.Left, picture.Top, picture.Right - 1, picture.Bottom - 1}, clGray, clWhite);
        if (settings.UpperGap + settings.BottomGap > 0 || !entry.BottomCaption.Caption.empty()) {
            DrawFrame3D(canvas, {box.Left, box.Top, right, bottom - info_band}, clWhite, clBlack);
        }
        if (info_band > 0) DrawFrame3D(canvas, {box.Left, box.Bottom - info_band + 2, right, bottom}, clGray, clWhite);
    }

    void Outline(const TRect& rect, TColor color, int corner = 0) const {
        canvas.Pen = {.Color = color};
        canvas.Brush.Style = bsClear;
        corner > 0 ? canvas.RoundRect(rect, corner, corner) : canvas.Rectangle(rect);
    }

    void DrawRings(int count, TColor color, int corner = 0) const {
        for (int ring = 1; ring <= count; ++ring) Outline(box.Inflated(ring, ring), color, corner);
    }

    void DrawSelection(int width) const {
        if (!settings.RoundSelection) return DrawRings(width, settings.SelectionColor);
        canvas.Paint(box.Inflated(width + 1, width + 1), [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ToQColor(settings.SelectionColor), width));
            const double on_pixels = width % 2 / 2.0;
            painter.drawRoundedRect(QRectF(ToQRect(box)).adjusted(-on_pixels, -on_pixels, on_pixels, on_pixels), 2, 2);
        });
    }
};

}  // namespace

void TImageMultiView::Paint(TCanvas& canvas) {
    if (transitions_->PaintFrame(canvas)) return;
    if (update_locks_ == 0 && !keep_back_buffer_) ComposeBackBuffer();
    canvas.CopyRect(ClientRect(), back_buffer_, ClientRect());
}

void TImageMultiView::ComposeBackBuffer() {
    const double scale = devicePixelRatioF();
    back_buffer_.SetPixelFormat(pf24bit);
    back_buffer_.SetSize(std::ceil(ClientWidth() * scale), std::ceil(ClientHeight() * scale));
    back_buffer_.SetScale(scale);
    PaintBackgroundTo(back_buffer_);
}

void TImageMultiView::PaintBackgroundTo(TBitmap& bitmap) {
    do {
        PaintBackgroundStyle(bitmap.Canvas(), settings_.BackgroundStyle, Background(), ClientRect(), {},
                             DetailsOf(settings_, &wall_paper_));
    } while (!PaintEntries(bitmap));
}

bool TImageMultiView::PaintEntries(TBitmap& bitmap) {
    const bool single = settings_.DisplayMode == mdSingle;
    frame_ = std::max(0, std::min(frame_, ImageCount() - 1));
    const int count = single ? std::min(1, ImageCount()) : ImageCount();
    int begin = single ? frame_ : 0, end = begin + count;
    // Without progress to report, only the boxes near the view need looking at, however long the list.
    if (!single && !OnDrawProgress) std::tie(begin, end) = IndexesNearView();
    bool some_were_missing = !std::exchange(all_displayed_, true);
    int first = ImageCount(), last = -1;
    for (int index = begin; index < end; ++index) {
        if (count > 1 && OnDrawProgress) OnDrawProgress(index * 100 / count, index);
        if (!InRange(index) || !IsThumbVisible(index)) continue;
        first = std::min(first, index);
        last = index;
        const StoredEntry& entry = At(index);
        if (!entry.HasImage() && !entry.HasThumbnail()) {
            some_were_missing = true;
            const bool queued = index != selected_ && settings_.ThreadPoolSize > 0 && QueueLoad(index);
            if (!queued && !FetchImage(index) && settings_.RemoveCorrupted) return !DeleteImage(index);
            all_displayed_ = all_displayed_ && entry.HasImage();
        }
        PaintThumbnail(bitmap, index, !single && settings_.VisibleSelection && IsSelected(index));
    }
    if (last >= 0) FollowVisibleRange(first, last);
    if (count > 1 && OnDrawProgress) OnDrawProgress(100, 0);
    if (all_displayed_ && some_were_missing && OnAllDisplayed) OnAllDisplayed();
    return true;
}

QImage TImageMultiView::PictureOf(StoredEntry& entry, TSize room, TSize box) {
    const bool cached = entry.HasThumbnail();
    if (!cached && !entry.HasImage()) return {};
    TRasterVirtualImageList& list = cached ? thumbnails_ : images_;
    TRasterBitmap* stored = list.GetBitmap(cached ? entry.thumbnail : entry.image);
    const ScopeExit release([&] { list.ReleaseBitmap(stored, /*save_changes=*/false); });
    if (stored == nullptr || stored->HasNoImage()) return {};
    if (cached) return RasterToQImage(*stored, settings_.EnableAlphaChannel);

    TSize size = stored->Size();
    if (settings_.StretchSmallImages || size.Width > room.Width || size.Height > room.Height)
        FitSizeKeepAspect(stored->Size(), room, size);
    const bool greys =
        stored->PixelFormat() == ra1g && (size.Width < stored->Width() || size.Height < stored->Height());
    TRasterBitmap picture(size.Width, size.Height, greys ? ra24RGB : stored->PixelFormat());
    // Resampling changes the colour of transparent pixels, which an image that is handed out must keep.
    std::optional<TRasterBitmap> copy;
    if (lent_.contains(&entry)) copy.emplace(*stored);
    ResampleBitmap(copy ? *copy : *stored, picture, greys ? rfFastLinear : settings_.ThumbnailDisplayFilter);
    RoundCornersAlpha(picture, CornerSize(settings_, box), CornerSize(settings_, box));
    entry.image_rect = settings_.SoftShadow.Enabled ? GiveShadow(picture, settings_.SoftShadow) : picture.Bounds();
    if (settings_.UseThumbnailCache && (entry.thumbnail = thumbnails_.AddBitmap(picture)) != TImageHandle::kNone) {
        thumbnails_.SetOriginalWidth(entry.thumbnail, images_.GetOriginalWidth(entry.image));
        thumbnails_.SetOriginalHeight(entry.thumbnail, images_.GetOriginalHeight(entry.image));
    }
    return RasterToQImage(picture, settings_.EnableAlphaChannel);
}

void TImageMultiView::PaintThumbnail(TBitmap& bitmap, int index, bool selected) {
    const ThumbnailSettings& s = settings_;
    TCanvas& canvas = bitmap.Canvas();
    TRect box = Box(index);
    if (OnBeforeImageDraw) OnBeforeImageDraw(index, box.TopLeft(), canvas);
    if (OnBeforeImageDrawEx) {
        TRect part = TRect::At({}, box.Size());
        OnBeforeImageDrawEx(index, box.TopLeft(), bitmap, part);
        box = part.Moved(box.Left, box.Top);
    }
    StoredEntry& entry = At(index);
    const BoxPainter painter{canvas, s, box, selected && s.SelectionStyle == rassFramed};
    const TColor color = painter.highlighted     ? s.HighlightColor
                         : s.DrawImageBackground ? entry.Background
                                                 : s.ThumbnailsBackground;
    if (s.FillThumbnail) PaintBackgroundStyle(canvas, s.ThumbnailsBackgroundStyle, color, box, box, DetailsOf(s));

    const TSize room{box.Width(), box.Height() - s.UpperGap - s.BottomGap - painter.HeightOf(entry.BottomCaption)};
    const QImage picture = PictureOf(entry, room, box.Size());
    const TRect place = TRect::At({box.Left + std::abs(room.Width - picture.width()) / 2,
                                   box.Top + s.UpperGap + std::abs(room.Height - picture.height()) / 2},
                                  {picture.width(), picture.height()});
    if (!picture.isNull()) {
        canvas.Paint(place, [&](QPainter& surface) { surface.drawImage(ToQRect(place), picture); });
        if (s.ThumbnailsInternalBorder)
            painter.Outline(entry.image_rect.Moved(place.Left, place.Top), s.ThumbnailsInternalBorderColor);
        if (s.FillThumbnail) painter.FillMargins(place, color);
    }
    painter.DrawCaptions(entry);
    if (s.Style == ramsFramed) painter.DrawFrames(entry, place);
    if (OnImageDraw) OnImageDraw(index, box.TopLeft(), canvas);
    if (OnImageDraw2) OnImageDraw2(index, box.TopLeft(), place, canvas);
    painter.DrawRings(s.ThumbnailsBorderWidth, s.ThumbnailsBorderColor, CornerSize(s, box.Size()));
    if (selected && !painter.highlighted && !OnBeforeImageDrawEx)
        painter.DrawSelection(hasFocus() ? s.SelectionWidth : s.UnfocusedSelectionWidth);
}

}  // namespace reelpost::image
