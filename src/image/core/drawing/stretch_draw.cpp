#include "image/core/buffer/raster_bitmap.h"
#include "image/core/drawing/row_renderer.h"
#include "image/core/pixels/numbers.h"
#include "image/core/resample/resample.h"

namespace reelpost::image {

namespace {

constexpr int kStepBits = 14;
constexpr int64_t kOneToOne = 1 << kStepBits;

/// One axis of a drawing: a run of source pixels and the run of target pixels that shows it.
struct Stretch {
    Stretch(int source_start, int source_end, int target_start, int target_end)
        : source(source_start),
          source_size(int64_t{source_end} - source_start),
          target(target_start),
          target_size(int64_t{target_end} - target_start),
          ratio(IsEmpty() ? 0 : static_cast<double>(source_size) / target_size) {}

    bool IsEmpty() const { return source_size <= 0 || target_size <= 0; }
    bool Scales() const { return source_size != target_size; }
    int64_t Step() const { return (source_size << kStepBits) / target_size; }

    /// Drops the source pixels outside an image of `size`, and the target pixels that would show them.
    void TrimToSource(int size) {
        if (IsEmpty()) return;
        const int64_t begin = std::clamp<int64_t>(-source, 0, source_size);
        const int64_t end = std::clamp<int64_t>(size - source, begin, source_size);
        const auto first_showing = [&](int64_t offset) {
            return offset == source_size ? target_size : Trunc<int64_t>(std::ceil(offset / ratio));
        };
        const int64_t target_begin = first_showing(begin), target_end = first_showing(end);
        source += begin;
        source_size = end - begin;
        target += target_begin;
        target_size = target_end - target_begin;
    }

    /// Drops the target pixels outside an image of `size`, and the whole source pixels that only they show.
    void TrimToTarget(int size) {
        const int64_t before = std::max<int64_t>(-target, 0), after = std::max<int64_t>(target + target_size - size, 0);
        target += before;
        target_size -= before + after;
        if (IsEmpty()) return;
        const int64_t source_before = std::min(Trunc<int64_t>(before * ratio), source_size - 1);
        source += source_before;
        source_size = std::max<int64_t>(source_size - source_before - Trunc<int64_t>(after * ratio), 1);
    }

    int64_t source, source_size, target, target_size;
    /// Source pixels to a target pixel, as first asked for.
    double ratio;
};

struct Geometry {
    Geometry(const TRasterBitmap& source, const TRect& from, const TRect& to)
        : x(from.Left, from.Right, to.Left, to.Right), y(from.Top, from.Bottom, to.Top, to.Bottom) {
        x.TrimToSource(source.Width());
        y.TrimToSource(source.Height());
    }

    bool IsEmpty() const { return x.IsEmpty() || y.IsEmpty(); }

    TRect SourceRect() const {
        return {int(x.source), int(y.source), int(x.source + x.source_size), int(y.source + y.source_size)};
    }
    TRect TargetRect() const {
        return {int(x.target), int(y.target), int(x.target + x.target_size), int(y.target + y.target_size)};
    }

    Stretch x, y;
};

/// A row that cannot be read or written, when a temporary file fails, ends the drawing: a partly painted view is
/// better than none, and the painting goes on.
template <typename Draw>
void DrawWhatCanBeRead(Draw draw) {
    try {
        draw();
    } catch (const EStreamError&) {
    }
}

void RequireRGBTarget(const TRasterBitmap& target) {
    if (target.PixelFormat() != ra24RGB) throw EInvalidOperation("Images are drawn onto 24-bit images only");
}

/// The alpha channel, if it has a value for every pixel.
const TRasterBitmap* CompleteAlphaOf(const TRasterBitmap& image) {
    const TRasterBitmap* alpha = image.AlphaChannel();
    const bool complete =
        alpha && alpha->PixelFormat() == ra8g && alpha->Width() >= image.Width() && alpha->Height() >= image.Height();
    return complete ? alpha : nullptr;
}

const TRasterBitmap* UnlessOpaque(const TRasterBitmap* alpha) { return alpha && !alpha->Full ? alpha : nullptr; }

bool NeedsFilter(const TRasterBitmap& source, const Geometry& geometry, TResampleFilter filter) {
    const TRasterPixelFormat format = source.PixelFormat();
    return filter != rfNone && (geometry.x.Scales() || geometry.y.Scales()) && (format == ra1g || format == ra24RGB);
}

template <typename Resampler>
void ResamplePart(const TRasterBitmap& source, const TRect& area, TRasterBitmap& target, Resampler resample) {
    if (area == source.Bounds()) return resample(source, target);
    TRasterBitmap part(area.Width(), area.Height(), source.PixelFormat());
    source.CopyRegionTo(part, area.Left, area.Top, 0, 0, area.Width(), area.Height());
    resample(part, target);
}

/// The source rectangle at the size of the target rectangle, ready to be drawn pixel for pixel.
TRasterBitmap Filtered(const TRasterBitmap& source, const TRasterBitmap* alpha, const Geometry& geometry,
                       TResampleFilter filter) {
    const TRect area = geometry.SourceRect();
    const bool bilevel = source.PixelFormat() == ra1g;
    TRasterBitmap result(Trunc(geometry.x.target_size), Trunc(geometry.y.target_size),
                         IsProjection(filter) ? ra1g : ra24RGB);
    result.DisplaySettings::operator=(source);
    if (bilevel && area.Width() >= result.Width() && !alpha && !IsProjection(filter)) {
        ShrinkBilevelToGray(source, area, result);
        return result;
    }
    ResamplePart(source, area, result, [&](const TRasterBitmap& from, TRasterBitmap& to) {
        bilevel ? ResampleBilevel(from, to, filter) : ResampleFiltered(from, to, filter);
    });
    if (UnlessOpaque(alpha)) {
        ResamplePart(*alpha, area, *result.GetAlphaChannel(),
                     [&](const TRasterBitmap& from, TRasterBitmap& to) { ResampleGray8(from, to, filter); });
    }
    return result;
}

/// The source index for each target pixel of `stretch`, rebuilt unless `table` holds just that.
std::span<const int> IndexesOf(const Stretch& stretch, int image_size, StretchTables::Axis& table) {
    const int start = static_cast<int>(stretch.source);
    if (table.source_start != start || table.source_size != image_size || table.ratio != stretch.ratio ||
        std::ssize(table.indexes) != stretch.target_size) {
        table = {start, image_size, stretch.ratio, std::vector<int>(stretch.target_size)};
        for (int i = 0; i < stretch.target_size; ++i)
            table.indexes[i] = std::min(Trunc(i * stretch.ratio + start), image_size - 1);
    }
    return table.indexes;
}

bool IsPlainCopy(const TRasterBitmap& source, const Geometry& geometry, const DrawOptions& options) {
    return source.PixelFormat() == ra24RGB && geometry.x.Step() == kOneToOne && geometry.y.Step() == kOneToOne &&
           options.Opacity == 255 && options.Operation == boCopy && !source.AdjustEnabled && source.Contrast == 0;
}

void DrawNearest(const TRasterBitmap& source, const TRasterBitmap* alpha, TRasterBitmap& target,
                 const Geometry& geometry, const DrawOptions& options) {
    const TRect whole = geometry.TargetRect();
    const TRect drawn = whole.Intersected(options.ClipRect.value_or(whole));
    if (drawn.IsEmpty()) return;
    const TPoint skipped = drawn.TopLeft() - whole.TopLeft();
    if (!alpha && IsPlainCopy(source, geometry, options)) {
        const TPoint from = geometry.SourceRect().TopLeft() + skipped;
        return source.CopyRegionTo(target, from.X, from.Y, drawn.Left, drawn.Top, drawn.Width(), drawn.Height());
    }

    StretchTables own_tables;
    StretchTables& tables = options.Tables ? *options.Tables : own_tables;
    const auto columns = IndexesOf(geometry.x, source.Width(), tables.XTable).subspan(skipped.X, drawn.Width());
    const auto rows = IndexesOf(geometry.y, source.Height(), tables.YTable).subspan(skipped.Y, drawn.Height());
    const TRasterPixelFormat format = source.PixelFormat();
    const bool duplicates = options.RowDuplication && (format == ra1g || format == ra24RGB || format == ra32RGB);

    RowRenderer renderer(source, alpha, columns, options.Opacity, options.Operation);
    Bytes finished_row;
    for (int i = 0; i < drawn.Height(); ++i) {
        uint8_t* row = target.RowPointer(drawn.Top + i);
        if (duplicates && i > 0 && rows[i] == rows[i - 1]) {
            std::ranges::copy(finished_row, row);
            continue;
        }
        renderer.RenderRow(rows[i], reinterpret_cast<TRGB*>(row) + drawn.Left);
        if (duplicates) finished_row.assign(row, row + target.RowLength());
    }
}

/// The source index for the target pixels from `first` up to `end`, by fixed-point steps.
std::vector<int> SteppedIndexes(const Stretch& stretch, int first, int end) {
    std::vector<int> indexes;
    for (int i = first; i < end; ++i)
        indexes.push_back(static_cast<int>(stretch.source + ((i - stretch.target) * stretch.Step() >> kStepBits)));
    return indexes;
}

/// Without a filter: the pixels of a 1-bit or 24-bit source, and the alpha of any.
void StretchPixelsWithAlpha(const TRasterBitmap& source, TRasterBitmap& target, const Geometry& geometry,
                            const TRect& drawn, uint8_t alpha) {
    const std::vector<int> columns = SteppedIndexes(geometry.x, drawn.Left, drawn.Right);
    const std::vector<int> rows = SteppedIndexes(geometry.y, drawn.Top, drawn.Bottom);
    TRasterBitmap& target_alpha = *target.GetAlphaChannel();
    target_alpha.SetSize(target.Width(), target.Height());
    if (const TRasterBitmap* source_alpha = UnlessOpaque(CompleteAlphaOf(source))) {
        for (int i = 0; i < drawn.Height(); ++i) {
            std::ranges::transform(
                columns, target_alpha.RowPointer(drawn.Top + i) + drawn.Left,
                [alpha, row = source_alpha->RowPointer(rows[i])](int x) { return std::min(alpha, row[x]); });
        }
        target_alpha.Full = false;
    } else {
        target_alpha.FillRegion(drawn.Left, drawn.Top, drawn.Right - 1, drawn.Bottom - 1, alpha);
    }

    if (source.PixelFormat() != ra1g && source.PixelFormat() != ra24RGB) return;
    std::vector<TRGB> colors(columns.back() - columns.front() + 1);
    for (int i = 0; i < drawn.Height(); ++i) {
        source.ReadRowAsRGB(columns.front(), rows[i], colors);
        std::ranges::transform(columns, target.Row<TRGB>(drawn.Top + i) + drawn.Left,
                               [&](int x) { return colors[x - columns.front()]; });
    }
}

}  // namespace

void TRasterBitmap::StretchDrawToRasterBitmap(TRasterBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                              const DrawOptions& options) const {
    if (HasNoImage() || target.HasNoImage()) return;
    RequireRGBTarget(target);
    if (&target == this)
        return TRasterBitmap(*this).StretchDrawToRasterBitmap(target, target_rect, source_rect, options);

    Geometry geometry(*this, source_rect, target_rect);
    geometry.x.TrimToTarget(target.Width());
    geometry.y.TrimToTarget(target.Height());
    if (geometry.IsEmpty()) return;

    const TRasterBitmap* alpha = options.UseAlpha ? CompleteAlphaOf(*this) : nullptr;
    if (!NeedsFilter(*this, geometry, options.Filter))
        return DrawWhatCanBeRead([&] { DrawNearest(*this, UnlessOpaque(alpha), target, geometry, options); });
    const TRasterBitmap filtered = Filtered(*this, alpha, geometry, options.Filter);
    filtered.StretchDrawToRasterBitmap(target, geometry.TargetRect(), filtered.Bounds(), options);
}

void TRasterBitmap::StretchDrawToPlatformBitmap(TBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                                const DrawOptions& options) const {
    TRasterBitmap wrapper;
    wrapper.WrapPlatformBitmap(&target);
    StretchDrawToRasterBitmap(wrapper, target_rect, source_rect, options);
}

void TRasterBitmap::DrawRectToRasterBitmap(TRasterBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                           uint8_t opacity, TResampleFilter filter,
                                           TRasterBlendOperation operation) const {
    StretchDrawToRasterBitmap(target, target_rect, source_rect,
                              {.Opacity = opacity, .Filter = filter, .Operation = operation});
}

void TRasterBitmap::DrawRectToPlatformBitmap(TBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                             uint8_t opacity, TResampleFilter filter,
                                             TRasterBlendOperation operation) const {
    StretchDrawToPlatformBitmap(target, target_rect, source_rect,
                                {.Opacity = opacity, .Filter = filter, .Operation = operation});
}

void TRasterBitmap::StretchRegionToWithAlpha(TRasterBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                             TResampleFilter filter, uint8_t alpha) const {
    const Geometry geometry(*this, source_rect, target_rect);
    const TRect drawn = geometry.TargetRect().Intersected(target.Bounds());
    if (HasNoImage() || geometry.IsEmpty() || drawn.IsEmpty()) return;
    RequireRGBTarget(target);
    if (&target == this)
        return TRasterBitmap(*this).StretchRegionToWithAlpha(target, target_rect, source_rect, filter, alpha);
    if (NeedsFilter(*this, geometry, filter)) {
        // Only the part that lands on the target is resampled, however far the rectangle reaches beyond it.
        Geometry shown = geometry;
        shown.x.TrimToTarget(target.Width());
        shown.y.TrimToTarget(target.Height());
        if (shown.IsEmpty()) return;
        const TRasterBitmap filtered = Filtered(*this, CompleteAlphaOf(*this), shown, filter);
        return filtered.StretchRegionToWithAlpha(target, shown.TargetRect(), filtered.Bounds(), rfNone, alpha);
    }

    DrawWhatCanBeRead([&] { StretchPixelsWithAlpha(*this, target, geometry, drawn, alpha); });
}

}  // namespace reelpost::image
