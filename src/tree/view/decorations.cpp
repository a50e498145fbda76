#include "tree/view/decorations.h"

#include <QPainter>
#include <QStyleOption>

#include "tree/base_lazy_tree.h"
#include "tree/view/artwork.h"
#include "tree/view/back_buffer.h"
#include "tree/view/blend.h"
#include "tree/view/line_image.h"
#include "tree/view/shared_images.h"
#include "tree/view/themed_check.h"

namespace reelpost::tree {

namespace {

constexpr BrushPattern kDottedLines{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
constexpr TRect kButtonRect{0, 0, Decorations::kButtonSize, Decorations::kButtonSize};

void DrawTriangleButton(TCanvas& canvas, bool expanded) {
    canvas.Pen.Color = canvas.Brush.Color = clWindowText;
    using Triangle = std::array<TPoint, 3>;
    canvas.Polygon(expanded ? Triangle{{{0, 2}, {8, 2}, {4, 6}}} : Triangle{{{2, 0}, {6, 4}, {2, 8}}});
}

CheckImageGroup GroupOf(const TLazyNode& node) {
    if (node.CheckState == csMixedNormal || node.CheckState == csMixedPressed) return kBoxMixed;
    if (node.CheckType == ctPushButton) return kPushButton;
    const bool checked = node.CheckState == csCheckedNormal || node.CheckState == csCheckedPressed;
    if (node.CheckType == ctRadio) return checked ? kRadioChecked : kRadioUnchecked;
    return checked ? kBoxChecked : kBoxUnchecked;
}

}  // namespace

void Decorations::BuildButtons() {
    plus_ = MakeButton(/*expanded=*/false);
    minus_ = MakeButton(/*expanded=*/true);
}

void Decorations::BuildLinePattern() {
    line_pattern_ = tree_.LineStyle() == lsSolid ? BrushPattern{} : kDottedLines;
    if (tree_.LineStyle() == lsCustomStyle) tree_.DoGetLineStyle(line_pattern_);
}

void Decorations::PrepareForPainting() {
    if (!tree_.HandleAllocated()) BuildLinePattern();
    if (!tree_.HandleAllocated() || plus_.Scale() != tree_.devicePixelRatio()) {
        SharedImages::Get().Refresh();
        BuildButtons();
    }
}

TBitmap Decorations::MakeButton(bool expanded) const {
    const double scale = tree_.devicePixelRatio();
    TBitmap button = MakeTransparentBitmap(kButtonRect.Size(), scale);
    if (tree_.States().Has(tsUseThemes)) {
        DrawThemedButton(button.Canvas(), expanded);
    } else if (tree_.ButtonStyle() == bsTriangle) {
        DrawTriangleButton(button.Canvas(), expanded);
    } else if (tree_.ButtonFillMode() == fmShaded) {
        return LoadTreeBitmap(expanded ? "TREE_XPBUTTONMINUS" : "TREE_XPBUTTONPLUS", scale);
    } else {
        DrawPlainButton(button.Canvas(), expanded);
    }
    return button;
}

void Decorations::DrawPlainButton(TCanvas& canvas, bool expanded) const {
    canvas.Brush.Color = tree_.ButtonFillMode() == fmTreeColor ? tree_.Color() : clWindow;
    if (tree_.ButtonFillMode() == fmTransparent) canvas.Brush.Style = bsClear;
    canvas.Pen.Color = tree_.Colors().TreeLineColor();
    canvas.Rectangle(kButtonRect);

    constexpr int kMiddle = kButtonSize / 2;
    canvas.Brush = {tree_.Font().Color};
    canvas.FillRect({2, kMiddle, kButtonSize - 2, kMiddle + 1});
    if (!expanded) canvas.FillRect({kMiddle, 2, kMiddle + 1, kButtonSize - 2});
}

void Decorations::DrawThemedButton(TCanvas& canvas, bool expanded) const {
    QStyleOption option;
    option.initFrom(&tree_);
    option.rect = QRect(0, 0, kButtonSize, kButtonSize);
    option.state = QStyle::State_Enabled | QStyle::State_Children;
    option.state.setFlag(QStyle::State_Open, expanded);
    canvas.Paint(kButtonRect, [&](QPainter& painter) {
        tree_.style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, &tree_);
    });
}

void Decorations::DrawExpandButton(TCanvas& canvas, PLazyNode node, TBiDiMode bidi_mode, TPoint offset,
                                   const TRect& cell) const {
    const int x = bidi_mode == bdLeftToRight ? cell.Left + offset.X : cell.Right - offset.X - kButtonSize;
    canvas.StretchDraw(kButtonRect.Moved(x, cell.Top + offset.Y), node->States.Has(nsExpanded) ? minus_ : plus_);
}

void Decorations::FillWithLinePattern(TCanvas& canvas, const TRect& rect) const {
    const bool solid = line_pattern_ == BrushPattern{};
    canvas.Brush = solid ? TBrush{canvas.Font.Color} : TBrush{tree_.Color(), bsPattern, line_pattern_};
    canvas.FillRect(rect);
    canvas.Brush = {tree_.Color()};
}

void Decorations::DrawTreeLines(const TTreePaintRecord& record, int center,
                                std::span<const TTreeLineType> lines) const {
    int height = record.Node->NodeHeight;
    TLineImage bands;
    record.Canvas->Font.Color = tree_.Colors().TreeLineColor();
    if (tree_.LineMode() == lmBands) {
        if (!record.PaintPasses.Has(ppGridLines)) return;
        lines = bands = BandsOf(record.Node, {lines.begin(), lines.end()});
        record.Canvas->Font.Color = tree_.Colors().GridLineColor();
        --height;
    }
    const int step = record.RightToLeft() ? -tree_.Indent() : tree_.Indent();
    int x = record.RightToLeft() ? record.CellRect.Right + step : record.CellRect.Left;
    for (TTreeLineType line : lines) {
        DrawLineSegment(record, x, line, center, height);
        x += step;
    }
}

void Decorations::DrawLineSegment(const TTreePaintRecord& record, int x, TTreeLineType type, int center,
                                  int height) const {
    if (type == ltNone) return;
    const int middle = x + tree_.Indent() / 2, end = x + tree_.Indent();
    const int top = record.CellRect.Top, bottom = top + height, y = top + center;
    if (type == ltLeft || type == ltLeftBottom) {
        tree_.PaintDottedVertLine(record, top, record.RightToLeft() ? end : x, bottom);
        if (type == ltLeftBottom) tree_.PaintDottedHorzLine(record, x, bottom, end);
        return;
    }
    if (type != ltRight) {
        tree_.PaintDottedVertLine(record, type == ltBottomRight ? y : top, middle, type == ltTopRight ? y : bottom);
    }
    if (type != ltTopDown) tree_.PaintDottedHorzLine(record, middle, y, record.RightToLeft() ? x : end);
}

int Decorations::CheckImageIndex(PLazyNode node) const {
    if (node->CheckType == ctNone) return -1;
    const int first = GroupOf(*node);
    if (node->States.Has(nsDisabled) || !tree_.isEnabled()) return first + kLookDisabled;
    const TCheckState state = node->CheckState;
    if (state == csUncheckedPressed || state == csCheckedPressed || state == csMixedPressed)
        return first + kLookPressed;
    return first + (node == tree_.Interaction().HotNode ? kLookHot : kLookNormal);
}

void Decorations::DrawCheckImage(const TTreePaintRecord& record) const {
    const TTreeImageSlot& slot = record.Images[iiCheck];
    if (!tree_.States().Has(tsUseThemes) || tree_.CheckImageKind() == ckCustom) {
        return slot.ImageList->Draw(*record.Canvas, slot.X, slot.Y, slot.ImageIndex);
    }
    // Styles stretch a box to its rectangle; only a push button is meant to fill it.
    const TRect area{slot.X - 1, slot.Y, slot.X + 16, slot.Y + 16};
    if (slot.ImageIndex < kPushButton) {
        return DrawThemedCheck(*record.Canvas, TRect::At({slot.X, slot.Y + 1}, {14, 14}), slot.ImageIndex);
    }
    DrawThemedCheck(*record.Canvas, area, slot.ImageIndex);
    SharedImages::Get().Utilities().Draw(*record.Canvas, area.Left, area.Top, kThemedSortDescending);
}

ImageBlend Decorations::BlendOf(PLazyNode node, const TTreeImageSlot& slot) const {
    if (!tree_.HasOption(toUseBlendedImages) || !(tree_.hasFocus() || tree_.HasOption(toGhostedIfUnfocused))) return {};
    const bool selected = node->States.Has(nsSelected);
    const bool cut = node->States.Has(nsMarkedForCutCopy) && tree_.States().Has(tsCutPending);
    const bool highlighted = selected && !tree_.HasOption(toFullRowSelect) && !tree_.HasOption(toGridExtensions);
    if (!slot.Ghosted && !highlighted && !cut) return {};
    return {.Color = selected && !slot.Ghosted ? clHighlight : tree_.Color(), .Percent = 50};
}

void Decorations::DrawNodeImage(TTreePaintRecord& record, TTreeImageSlotIndex index, bool with_overlay) const {
    const TTreeImageSlot& slot = record.Images[index];
    TTreeImageSlot& overlay = record.Images[iiOverlay] = {};
    if (with_overlay) tree_.FetchImageInfo(record, ikOverlay, tree_.Images(), iiOverlay);

    const bool enabled = !record.Node->States.Has(nsDisabled) && tree_.isEnabled();
    const ImageBlend blend = BlendOf(record.Node, slot);
    const auto draw = [&](const TImageList& images, int image) {
        enabled ? images.Draw(*record.Canvas, slot.X, slot.Y, image, blend)
                : images.DrawDisabled(*record.Canvas, slot.X, slot.Y, image);
    };
    draw(*slot.ImageList, slot.ImageIndex);
    if (!overlay.HasImage()) return;
    // Low numbers name the overlays of the image's own list, the others plain images.
    if (overlay.ImageIndex >= TImageList::kOverlayCount) return draw(*overlay.ImageList, overlay.ImageIndex);
    draw(*slot.ImageList, slot.ImageList->OverlayImage(overlay.ImageIndex));
}

void Decorations::DrawSelectionRectangle(TCanvas& canvas, const TRect& selection) const {
    // A band can be millions of pixels high; edges that are out of sight need only stay so.
    const TRect band = selection.Normalized().Intersected(canvas.ClipRect().Inflated(2, 2));
    if (band.IsEmpty()) return;
    if (tree_.DrawSelectionMode != smBlendedRectangle && !tree_.States().Has(tsUseThemes))
        return canvas.DrawFocusRect(band);
    BlendColor(canvas, band, tree_.Colors().SelectionRectangleBlendColor(), tree_.SelectionBlendFactor);
    canvas.Brush = {tree_.Colors().SelectionRectangleBorderColor()};
    canvas.FrameRect(band);
}

void Decorations::PaintDropMark(TCanvas& canvas, const TRect& row) const {
    const TDropMode mode = tree_.Interaction().LastDropMode;
    if (mode != dmAbove && mode != dmBelow) return;
    const bool above = mode == dmAbove;
    const int left = row.Left + 2, right = row.Right - 2, hook_width = above ? 4 : 5;
    const int edge = above ? row.Top : row.Bottom - 1;
    const int bar = above ? edge + 2 : edge - 2, hook = above ? edge + 6 : edge - 7;

    const CanvasState state = canvas.State();
    canvas.Pen.Style = psClear;
    canvas.Brush = {tree_.Colors().DropMarkColor()};
    canvas.Polygon(std::array<TPoint, 6>{{{left, edge},
                                          {right, edge},
                                          {right, hook},
                                          {right - hook_width, bar},
                                          {left + hook_width, bar},
                                          {left, hook}}});
    canvas.State() = state;
}

}  // namespace reelpost::tree
