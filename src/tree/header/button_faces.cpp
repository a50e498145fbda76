#include "tree/header/button_faces.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include "platform/graphics/edge.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/view/artwork.h"
#include "tree/view/shared_images.h"

namespace reelpost::tree {

namespace {

constexpr TColor kNormalFill = RGB(235, 234, 219);
constexpr TColor kHotFill = RGB(250, 248, 243);
constexpr TColor kPressedFill = RGB(222, 223, 216);
constexpr TColor kBottomShade = RGB(203, 199, 184);

void DrawLines(TCanvas& canvas, TColor color, std::initializer_list<TPoint> points) {
    canvas.Pen = {color};
    canvas.Polyline(points);
}

void DrawPressedEdges(TCanvas& canvas, const TRect& r) {
    DrawLines(canvas, RGB(165, 165, 151),
              {{r.Left, r.Top}, {r.Left, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Top - 1}});
    DrawLines(canvas, RGB(193, 194, 184), {{r.Left + 1, r.Bottom - 2}, {r.Left + 1, r.Top}, {r.Right - 1, r.Top}});
    DrawLines(canvas, RGB(208, 209, 201),
              {{r.Left + 2, r.Bottom - 2}, {r.Left + 2, r.Top + 1}, {r.Right - 1, r.Top + 1}});
}

void DrawHotStrip(TCanvas& canvas, const TRect& r) {
    const TImageList& images = SharedImages::Get().Utilities();
    const int tile = images.Width(), top = r.Bottom - 3;
    const auto draw = [&](UtilityImage image, int x, int left, int right) {
        const auto clip = canvas.ClipRegion;
        canvas.IntersectClipRect({left, top, right, r.Bottom});
        images.Draw(canvas, x, top, image);
        canvas.ClipRegion = clip;
    };
    const int cap = std::min(tile, r.Width() / 2);
    draw(kHotStripLeft, r.Left, r.Left, r.Left + cap);
    for (int x = r.Left + tile; x < r.Right - tile; x += tile) draw(kHotStripMiddle, x, x, r.Right - tile);
    draw(kHotStripRight, r.Right - tile, r.Left + cap, r.Right);
}

void DrawBottomShade(TCanvas& canvas, const TRect& r) {
    for (int step = 1; step <= 3; ++step) {
        const auto channel = [&](auto of) {
            return of(kNormalFill) + step * Round((of(kBottomShade) - of(kNormalFill)) / 3.0);
        };
        const TColor color = step == 3 ? kBottomShade : RGB(channel(GetRValue), channel(GetGValue), channel(GetBValue));
        const int y = r.Bottom - 4 + step;
        DrawLines(canvas, color, {{r.Left, y}, {r.Right, y}});
    }
}

void DrawThemed(TCanvas& canvas, const TRect& rect, const QWidget& control, ButtonFace face) {
    QStyleOptionHeader option;
    option.initFrom(&control);
    option.rect = ToQRect(rect);
    option.direction = Qt::LeftToRight;
    option.position = QStyleOptionHeader::Middle;
    option.state &= QStyle::State_Enabled | QStyle::State_Active;
    option.state |= QStyle::State_Horizontal | (face.pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    option.state.setFlag(QStyle::State_MouseOver, face.hot);
    canvas.Paint(rect, [&](QPainter& painter) {
        control.style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, &control);
    });
}

}  // namespace

TRect DrawEdgedButton(TCanvas& canvas, const TRect& rect, TTreeHeaderStyle style, ButtonFace face) {
    const TEdgeFlags closed = kAllSides + TEdgeFlags{bfMiddle};
    TEdgeFlags open = closed;
    open.Set(bfRight, face.divider);
    if (style == hsThickButtons) {
        const TEdgeFlags flags = face.pressed ? closed + TEdgeFlags{bfFlat} : open;
        return DrawEdge(canvas, rect, bvRaised, bvRaised, flags + TEdgeFlags{bfSoft});
    }
    if (face.pressed) return DrawEdge(canvas, rect, bvLowered, bvNone, closed);
    const bool plate = style != hsFlatButtons && !face.hot;
    return DrawEdge(canvas, rect, bvNone, bvRaised, plate ? closed + TEdgeFlags{bfSoft} : open);
}

void DrawXPStyleButton(TCanvas& canvas, const TRect& r, ButtonFace face) {
    canvas.Brush = {face.pressed ? kPressedFill : face.hot ? kHotFill : kNormalFill};
    canvas.FillRect(r);
    if (face.pressed) return DrawPressedEdges(canvas, r);
    if (face.hot) return DrawHotStrip(canvas, r);
    if (face.divider) {
        DrawLines(canvas, RGB(199, 197, 178), {{r.Right - 2, r.Top + 3}, {r.Right - 2, r.Bottom - 5}});
        DrawLines(canvas, clWhite, {{r.Right - 1, r.Top + 3}, {r.Right - 1, r.Bottom - 5}});
    }
    DrawBottomShade(canvas, r);
}

void DrawThemedButton(TCanvas& canvas, const TRect& rect, const QWidget& control, ButtonFace face) {
    DrawThemed(canvas, rect, control, face);
}

void DrawThemedHeaderBackground(TCanvas& canvas, const TRect& rect, const QWidget& control) {
    // Some styles leave their empty area bare; a button whose edges lie out of sight matches the others in all.
    constexpr int kEdgeWidth = 4;
    DrawThemed(canvas, rect.Inflated(kEdgeWidth, 0), control, {});
}

}  // namespace reelpost::tree
