#include "image/core/drawing/hint_box.h"

#include <QPainter>

#include "image/core/drawing/frame_3d.h"
#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

/// The box starts this far from the mouse, and its text `kPadding` further in.
constexpr int kDistance = 6;
constexpr int kPadding = 3;
constexpr int kMargins = kDistance + 2 * kPadding;

TRect BoxWithin(const TRect& area) { return {area.Left + kDistance, area.Top + kDistance, area.Right, area.Bottom}; }

void DrawFrameAndText(TCanvas& canvas, const TRect& box, std::u16string_view text, TColor top_left,
                      TColor bottom_right) {
    DrawFrame3D(canvas, {box.Left, box.Top, box.Right - 1, box.Bottom - 1}, top_left, bottom_right);
    canvas.TextOut(box.Left + kPadding, box.Top + kPadding, text);
}

TBitmap PixelsUnder(const TCanvas& canvas, const TRect& area) {
    if (canvas.Bitmap() == nullptr) return {};
    TBitmap pixels(Round(area.Width() * canvas.Scale()), Round(area.Height() * canvas.Scale()), pf24bit);
    pixels.SetScale(canvas.Scale());
    pixels.Canvas().CopyRect(TRect::At({}, area.Size()), *canvas.Bitmap(),
                             area.Moved(-canvas.WindowOrigin.X, -canvas.WindowOrigin.Y));
    return pixels;
}

}  // namespace

void DrawHintBox(TCanvas& canvas, int& x, int& y, std::u16string_view text, const TFont& font, const TBrush& brush,
                 TBitmap& saved, TSize limit, TColor top_left_color, TColor bottom_right_color) {
    canvas.Font = font;
    canvas.Brush = brush;
    const TSize size{canvas.TextWidth(text) + kMargins, canvas.TextHeight(text) + kMargins};
    x = std::min(std::max(x, 0), limit.Width - size.Width - 1);
    y = std::min(std::max(y, 0), limit.Height - size.Height - 1);
    const TRect area = TRect::At({x, y}, size);
    saved = PixelsUnder(canvas, area);
    canvas.FillRect(BoxWithin(area));
    DrawFrameAndText(canvas, BoxWithin(area), text, top_left_color, bottom_right_color);
}

void DrawTranslucentHintBox(TCanvas& canvas, int& x, int& y, std::u16string_view text, std::u16string_view other_text) {
    ScopeExit restore([&canvas, state = canvas.State()] { canvas.State() = state; });
    canvas.Font = {.Name = u"Arial", .Color = clBlack};
    canvas.Font.SetSize(9);
    canvas.Brush.Style = bsClear;
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int width = std::max(canvas.TextWidth(text), canvas.TextWidth(other_text));
    const TRect box = BoxWithin(TRect::At({x, y}, {width + kMargins, canvas.TextMetrics().Height + kMargins}));
    canvas.Paint(box, [&](QPainter& painter) { painter.fillRect(ToQRect(box), QColor(255, 255, 96, 128)); });
    DrawFrameAndText(canvas, box, text, clGray, clWhite);
}

}  // namespace reelpost::image
