#pragma once

#include "platform/graphics/canvas.h"

class QPainter;

namespace reelpost::image {

/// A canvas's pen, with a fractional width and a transparency that only smooth drawing honours.
class TRasterPen {
public:
    explicit TRasterPen(TPen& pen) : pen_(pen), own_(pen), width_(pen.Width) {}

    TColor Color() const { return own_.Color; }
    void SetColor(TColor color) { pen_.Color = own_.Color = color; }
    float Width() const { return width_; }
    void SetWidth(float width);
    TPenStyle Style() const { return own_.Style; }
    void SetStyle(TPenStyle style) { pen_.Style = own_.Style = style; }
    /// Smooth drawing always copies.
    TPenMode Mode() const { return own_.Mode; }
    void SetMode(TPenMode mode) { pen_.Mode = own_.Mode = mode; }
    uint32_t GetARGB() const;

    /// 255 is opaque.
    uint8_t Transparency = 255;

private:
    TPen& pen_;
    TPen own_;
    float width_;
};

/// A canvas's brush, with transparencies that only smooth drawing honours. There, a pattern brush draws nothing.
class TRasterBrush {
public:
    explicit TRasterBrush(TBrush& brush) : brush_(brush), own_(brush) {}

    TColor Color() const { return own_.Color; }
    void SetColor(TColor color) { brush_.Color = own_.Color = color; }
    TBrushStyle Style() const { return own_.Style; }
    void SetStyle(TBrushStyle style) { brush_.Style = own_.Style = style; }
    uint32_t GetARGB() const;

    /// 255 is opaque.
    uint8_t Transparency = 255;
    /// Between the lines of a hatch.
    TColor HatchBackColor = clBlack;
    uint8_t HatchBackTransparency = 0;

private:
    TBrush& brush_;
    TBrush own_;
};

enum TSmoothingMode : uint8_t { smInvalid, smDefault, smHighSpeed, smHighQuality, smNone, smAntiAlias };

/// Whether canvases may draw smoothly. The smooth drawing is always at hand, so it is usable whenever allowed.
inline bool GdiplusAllowed = true;
inline bool GdiplusIsUsable() { return GdiplusAllowed; }

/// Draws on a canvas for one painting pass: smoothly, which allows transparency and antialiasing, or else exactly as
/// that canvas does. Text is always the canvas's own.
class TRasterCanvas {
public:
    explicit TRasterCanvas(TCanvas& canvas, bool anti_alias = true, bool smooth = true)
        : Pen(canvas.Pen),
          Brush(canvas.Brush),
          canvas_(canvas),
          smooth_(smooth && GdiplusIsUsable()),
          anti_alias_(anti_alias) {}

    TCanvas& GetHandle() { return canvas_; }
    void SetSmoothingMode(TSmoothingMode mode);

    void SetPenPos(TPoint position);
    void MoveTo(int x, int y) { SetPenPos({x, y}); }
    void LineTo(int x, int y);
    /// Leaves the pen's position alone.
    void DrawLine(int x1, int y1, int x2, int y2);
    void Polyline(std::span<const TPoint> points);
    /// As `TCanvas::Arc`.
    void Arc(const TRect& bounds, TPoint start, TPoint end);

    void FillRect(const TRect& rect);
    void Rectangle(const TRect& rect);
    void RoundRect(const TRect& rect, int corner_width, int corner_height);
    void Ellipse(const TRect& rect);
    void Polygon(std::span<const TPoint> points);

    TFont& GetFont() { return canvas_.Font; }
    int TextWidth(std::u16string_view text) const { return canvas_.TextWidth(text); }
    int TextHeight(std::u16string_view text) const { return canvas_.TextHeight(text); }
    void TextOut(int x, int y, std::u16string_view text) { canvas_.TextOut(x, y, text); }
    void TextRect(const TRect& rect, int x, int y, std::u16string_view text) { canvas_.TextRect(rect, x, y, text); }

    TRasterPen Pen;
    TRasterBrush Brush;

private:
    struct Shape;
    bool DrawsInOneCall(const Shape& shape) const;
    void Draw(const Shape& shape);
    void DrawFigure(QPainter& painter, const Shape& shape);
    bool SetsPixelsDirectly(QPainter& painter, const Shape& shape) const;

    TCanvas& canvas_;
    bool smooth_;
    bool anti_alias_;
    TPoint position_;
};

}  // namespace reelpost::image
