#pragma once

#include <memory>
#include <span>

#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_state.h"

namespace reelpost::inline platform {

class TMetafilePlayer;

/// A canvas whose calls are recorded as enhanced metafile records. The pen, brush and font are the canvas's
/// own fields; each drawing call records them first when they changed since the last one. Logical units are
/// pixels until a mapping record says otherwise. `Finish` ends the recording and starts a new one.
class TMetafileCanvas : public CanvasState {
public:
    /// The frame, in pixels at 96 dots per inch.
    explicit TMetafileCanvas(TSize size);
    ~TMetafileCanvas();
    TMetafileCanvas(const TMetafileCanvas&) = delete;

    TSize Size() const { return size_; }
    /// Recorded so far, the header and end not counted.
    size_t RecordCount() const { return writer_.RecordCount(); }
    /// Used instead of `Font` when set, for what the canvas's font cannot say: angles, widths, weights.
    std::optional<LogFont> LogicalFont;

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(TPoint origin);
    void SetWindowExt(TSize extent);
    void SetViewportOrg(TPoint origin);
    void SetViewportExt(TSize extent);
    void SetWorldTransform(const XForm& transform);
    void ModifyWorldTransform(const XForm& transform, EmfTransformMode mode);

    // State.
    void SaveDC();
    /// Negative counts back from the latest saved state.
    void RestoreDC(int which = -1);
    void SetBkMode(EmfBackgroundMode mode);
    void SetBkColor(TColor color);
    void SetTextColor(TColor color);
    void SetTextAlign(uint32_t align);
    void SetPolyFillMode(EmfPolyFillMode mode);
    void SetArcDirection(EmfArcDirection direction);

    // Drawing, in logical units.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    void PolylineTo(std::span<const TPoint> points);
    void PolyBezier(std::span<const TPoint> points);
    void PolyBezierTo(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    void PolyPolygon(std::span<const std::vector<TPoint>> polygons);
    void Rectangle(const TRect& rect);
    void RoundRect(const TRect& rect, int corner_width, int corner_height);
    void Ellipse(const TRect& rect);
    void Arc(const TRect& bounds, TPoint start, TPoint end);
    void ArcTo(const TRect& bounds, TPoint start, TPoint end);
    void Chord(const TRect& bounds, TPoint start, TPoint end);
    void Pie(const TRect& bounds, TPoint start, TPoint end);
    void AngleArc(TPoint center, int radius, float start_degrees, float sweep_degrees);
    void SetPixel(int x, int y, TColor color);
    /// With the brush alone.
    void FillRect(const TRect& rect);
    void TextOut(int x, int y, std::u16string_view text);
    /// Options as the format's text-out records take them, with the rectangle they refer to.
    void ExtTextOut(int x, int y, uint32_t options, const TRect& rect, std::u16string_view text,
                    std::span<const int> advances = {});
    void StretchDraw(const TRect& rect, const TBitmap& bitmap, uint32_t rop = SRCCOPY);
    /// Any other graphic is recorded as the bitmap that it draws, over white.
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    void Draw(int x, int y, const TGraphic& graphic);
    /// Under `CopyMode`.
    void CopyRect(const TRect& target, const TBitmap& source, const TRect& source_rect);
    /// A frame one pixel wide in the brush.
    void FrameRect(const TRect& rect);
    void InvertRect(const TRect& rect);
    /// Fills `rect` with the brush and draws the text clipped to it.
    void TextRect(const TRect& rect, int x, int y, std::u16string_view text);

    // Measuring, with the canvas's font.
    TSize TextExtent(std::u16string_view text) const;
    int TextWidth(std::u16string_view text) const { return TextExtent(text).Width; }
    int TextHeight(std::u16string_view text) const { return TextExtent(text).Height; }
    TTextMetrics TextMetrics() const;

    // Paths and clipping.
    void BeginPath();
    void EndPath();
    void CloseFigure();
    void AbortPath();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(EmfRegionMode mode);
    void IntersectClipRect(const TRect& rect);
    void ExcludeClipRect(const TRect& rect);
    /// `region` is in pixels of the frame; none resets the clip.
    void SelectClipRegion(const std::optional<TRegion>& region, EmfRegionMode mode = RGN_COPY);

    void Comment(ByteSpan data);

    /// The drawing so far, as a metafile; the canvas starts again, empty and in its first state.
    TMetafile Finish();

private:
    void Emit(uint32_t type, std::initializer_list<int32_t> fields);
    ByteWriter& Begin(uint32_t type, const TRect& bounds = {});
    /// Ends a record begun with `Begin`, and lets the follower play it.
    void End();
    void ForgetRecordedState();
    void PrepareDrawing(bool pen, bool brush);
    void SelectPen();
    void SelectBrush();
    void SelectFont();
    uint32_t NewObject();
    void Poly(uint32_t type, std::span<const TPoint> points);
    void ArcRecord(uint32_t type, const TRect& bounds, TPoint start, TPoint end, bool fills);
    /// Fills, strokes or does both to the path.
    void PathRecord(uint32_t type, bool pen, bool brush);
    void IncludeLogical(std::span<const TPoint> points, int margin = 0);
    void Reset();

    TSize size_;
    EmfWriter writer_;
    /// Follows the records as they are written, for the mapping that the bounds need.
    std::unique_ptr<TMetafile> follower_metafile_;
    std::unique_ptr<TMetafilePlayer> follower_;
    std::optional<TPen> recorded_pen_;
    std::optional<TBrush> recorded_brush_;
    std::optional<TColor> recorded_pattern_text_;
    std::optional<LogFont> recorded_font_;
    std::optional<int> recorded_rop2_;
    std::optional<TColor> recorded_text_color_;
    std::optional<TColor> recorded_bk_color_;
    std::optional<int> recorded_bk_mode_;
    uint32_t pen_object_ = 0, brush_object_ = 0, font_object_ = 0;
    /// Which object indexes hold an object; index 0 is never used.
    std::vector<bool> used_objects_;
};

/// The logical font that a canvas font stands for.
LogFont ToLogFont(const TFont& font);

}  // namespace reelpost::inline platform
