#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/graphics/drawing_tools.h"
#include "platform/graphics/font.h"
#include "platform/graphics/region.h"

class QPainter;

namespace reelpost::inline platform {

class TBitmap;
class TGraphic;

/// Everything about a canvas but its surface, so that a caller can save and restore it as a whole.
struct CanvasState {
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = cmSrcCopy;
    TPoint PenPos;
    /// The point that lies at the surface's top left corner.
    TPoint WindowOrigin;
    /// Where hatches and patterns start, counted from the surface's corner.
    TPoint BrushOrigin;
    /// Counted from the surface's corner; without one the whole surface is drawn on.
    std::optional<TRegion> ClipRegion;
};

/// Draws without antialiasing. A shape leaves out its right and bottom edges, and a line its last pixel.
/// It needs no display, and works on any thread that has the surface to itself.
class TCanvas : public CanvasState {
public:
    /// Only measures: drawing does nothing.
    TCanvas();
    explicit TCanvas(TBitmap& bitmap);
    /// Draws through an active painter, within its clip and transformation.
    explicit TCanvas(QPainter& painter);
    TCanvas(const TCanvas&) = delete;
    /// Leaves a lent painter as it found it.
    ~TCanvas();

    CanvasState& State() { return *this; }
    /// The bitmap drawn on, if the surface is one.
    TBitmap* Bitmap() const { return bitmap_; }
    /// The surface's pixels per unit.
    double Scale() const;
    /// Expires with the canvas, for work that may outlast it, such as an animation on a window's canvas.
    std::weak_ptr<const void> Lifetime() const;

    /// The bounds of what drawing can reach.
    TRect ClipRect() const;
    void IntersectClipRect(const TRect& rect);
    void ExcludeClipRect(const TRect& rect);

    /// `clNone` outside the surface, and on one that is not a bitmap.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // With the pen. The gaps of a broken pen take the brush's colour when the brush is solid.
    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    /// Counter-clockwise, from the ray through `start` to the ray through `end`; equal rays give the whole ellipse.
    void Arc(const TRect& bounds, TPoint start, TPoint end);

    // Filled with the brush and outlined with the pen.
    void Rectangle(const TRect& rect);
    void RoundRect(const TRect& rect, int corner_width, int corner_height);
    void Ellipse(const TRect& rect);
    void Polygon(std::span<const TPoint> points);

    // With the brush alone.
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);

    // Doing either of these twice restores the pixels.
    void InvertRect(const TRect& rect);
    void DrawFocusRect(const TRect& rect);

    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    /// Blits under `CopyMode`, stretching by repeating or dropping pixels. The source may be this canvas's bitmap.
    void CopyRect(const TRect& target, const TBitmap& source, const TRect& source_rect);

    // With the font, over the brush's colour when the brush is solid.
    void TextOut(int x, int y, std::u16string_view text);
    /// Fills `rect` and draws the text clipped to it.
    void TextRect(const TRect& rect, int x, int y, std::u16string_view text);
    void DrawText(std::u16string_view text, const TRect& rect, TTextFlags flags);

    TSize TextExtent(std::u16string_view text) const;
    int TextWidth(std::u16string_view text) const { return TextExtent(text).Width; }
    int TextHeight(std::u16string_view text) const { return TextExtent(text).Height; }
    /// The size that `DrawText` needs; `width` matters only with `dtWordBreak`.
    TSize MeasureText(std::u16string_view text, int width, TTextFlags flags) const;
    TTextMetrics TextMetrics() const;

    /// Lends a painter with this canvas's origin and clip, for themes and smooth drawing within `bounds`.
    void Paint(const TRect& bounds, const std::function<void(QPainter&)>& draw);
    /// As `Paint` with the painter moved right and down by `shift`, for one of many drawings that each set the
    /// painter's pen, brush and antialiasing before they use them, and change nothing else. On a lent painter, with no
    /// clip or origin of this canvas, the drawings of a run share its state rather than each saving and restoring it;
    /// the state that the run found is put back before this canvas draws otherwise, and when it goes.
    void PaintInRun(const TRect& bounds, double shift, const std::function<void(QPainter&)>& draw);

private:
    struct PainterRun;
    /// Gives the painter back the state that a run of drawings found.
    void EndRun();

    TRect SurfaceRect() const;
    void PaintThroughCopy(const TRect& bounds, const std::function<void(QPainter&)>& draw);
    void Prepare(QPainter& painter) const;

    TBitmap* bitmap_ = nullptr;
    QPainter* painter_ = nullptr;
    std::unique_ptr<PainterRun> run_;
    /// Made when first asked for.
    mutable std::shared_ptr<const bool> lifetime_;
};

}  // namespace reelpost::inline platform
