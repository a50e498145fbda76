#include "tree/view/row_painter.h"

#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/back_buffer.h"
#include "tree/view/background.h"
#include "tree/view/cell_painter.h"
#include "tree/view/line_image.h"

namespace reelpost::tree {

namespace {

bool MayBlend(const TBaseLazyTree& tree) {
    return tree.DrawSelectionMode == smBlendedRectangle || tree.States().Has(tsUseThemes) ||
           tree.HasOption(toUseBlendedSelection);
}

}  // namespace

RowPainter::RowPainter(TBaseLazyTree& tree, TCanvas& target, const TRect& window, TPoint target_corner,
                       TTreePaintPasses passes, TPixelFormat format)
    : tree_(tree),
      target_(target),
      window_(window),
      shift_(target_corner - window.TopLeft()),
      passes_(passes),
      format_(MayBlend(tree) ? pf32bit : format),
      font_(tree.Font()),
      use_background_(passes.Has(ppBackground) && tree.ShowsBackground()) {
    if (tree.HasOption(toAlwaysHideSelection) || (tree.HasOption(toHideSelection) && !tree.hasFocus())) {
        passes_.Exclude(ppSelection);
    }
    if (tree.HasOption(toHideFocusRect)) passes_.Exclude(ppFocusRect);
    if (tree.States().HasAny({tsDrawSelPending, tsDrawSelecting}))
        rubber_band_ = tree.Interaction().RubberBand.Normalized();
}

void RowPainter::Paint() {
    if (window_.IsEmpty()) return;
    const int bottom = PaintRows();
    if (bottom < window_.Bottom) PaintBelowRows(bottom);
}

int RowPainter::PaintRows() {
    int top = 0;
    PLazyNode node = tree_.NodeAtPosition(0, window_.Top, /*relative=*/false, top);
    if (node == nullptr) return window_.Top;

    TLineImage lines;
    int selected_ancestors = BuildLineImage(tree_, node, lines);
    while (true) {
        tree_.EnsureNodeInitialized(node, /*recursive=*/false);
        strip_.Canvas().Font = font_;
        tree_.MeasureNodeHeight(strip_.Canvas(), node);
        const int height = node->NodeHeight;
        const bool wanted = !passes_.Has(ppSelectedOnly) || selected_ancestors > 0 || node->States.Has(nsSelected);
        if (wanted && height > 0) PaintRow(node, top, lines);
        top += height;

        const PLazyNode next = top < window_.Bottom ? tree_.GetNextVisibleNode(node) : nullptr;
        if (next == nullptr) return top;
        selected_ancestors += AdvanceLineImage(tree_, node, next, lines);
        node = next;
    }
}

TTreePaintRecord RowPainter::StartStrip(int top, int height) {
    if (std::exchange(strip_height_, height) != height) {
        strip_ = MakeBackBuffer({window_.Width(), height}, target_.Scale(), format_);
    }
    TCanvas& canvas = strip_.Canvas();
    canvas.State() = {.Brush = {tree_.Color()},
                      .Font = font_,
                      .WindowOrigin = {window_.Left, 0},
                      // Patterns repeat after eight pixels, and start at the content's corner.
                      .BrushOrigin = {-window_.Left & 7, -top & 7}};
    return {.Canvas = &canvas,
            .PaintPasses = passes_,
            .CellRect = {0, 0, tree_.FullAreaRect().Right, height},
            .BrushOrigin = {window_.Left & 1, top & 1}};
}

void RowPainter::FinishStrip(int top, int height) {
    if (!rubber_band_.IsEmpty()) tree_.DrawSelectionRectangle(strip_.Canvas(), rubber_band_.Moved(0, -top));
    const TRect shown = TRect{window_.Left, top, window_.Right, top + height}.Intersected(window_);
    target_.CopyRect(shown.Moved(shift_.X, shift_.Y), strip_, shown.Moved(-window_.Left, -top));
}

void RowPainter::PaintRow(PLazyNode node, int top, const TLineImage& lines) {
    TTreePaintRecord row = StartStrip(top, node->NodeHeight);
    row.Node = node;
    TCanvas& canvas = *row.Canvas;
    if (!tree_.DoBeforeItemPaint(canvas, node, row.CellRect)) {
        EraseRowBackground(row, top);
        CellPainter(tree_, row, lines).Paint(window_.Left, window_.Right);
        tree_.DoAfterItemPaint(canvas, node, row.CellRect);
        if (node == tree_.Interaction().DropTargetNode && tree_.HasOption(toShowDropmark) && passes_.Has(ppDropMark)) {
            tree_.PaintDropMark(canvas, node, row.CellRect);
        }
    }
    FinishStrip(top, row.CellRect.Bottom);
}

void RowPainter::EraseRowBackground(const TTreePaintRecord& row, int top) {
    TCanvas& canvas = *row.Canvas;
    const TRect rect{window_.Left, 0, window_.Right, row.CellRect.Bottom};
    TColor color = tree_.Color();
    TItemEraseAction action = eaDefault;
    tree_.DoBeforeItemErase(canvas, row.Node, rect, color, action);

    if (action == eaDefault && use_background_) {
        PaintPicture(rect, top);
    } else if (action != eaNone) {
        canvas.Brush = {action == eaColor ? color : tree_.Color()};
        canvas.FillRect(rect);
        if (action == eaDefault && passes_.Has(ppSelection) && row.Node->States.Has(nsSelected) &&
            tree_.HasOption(toFullRowSelect) && !tree_.HasOption(toUseBlendedSelection)) {
            // Around the whole row, not the part being painted, whose ends may lie anywhere.
            TRect selection = row.CellRect.Moved(-tree_.ColumnsOrigin(), 0);
            selection.Bottom -= tree_.HasOption(toShowHorzGridLines);
            UseSelectionColors(tree_, canvas);
            canvas.RoundRect(selection, tree_.SelectionCurveRadius(), tree_.SelectionCurveRadius());
        }
    }
    tree_.DoAfterItemErase(canvas, row.Node, rect);
}

void RowPainter::PaintPicture(const TRect& rect, int top) {
    // The picture stays where it is on the target while the content scrolls.
    const TPoint corner = TPoint{tree_.BackgroundOffsetX(), tree_.BackgroundOffsetY()};
    const TPoint target_origin{-shift_.X, -shift_.Y - top};
    const auto& picture = static_cast<const TBitmap&>(*tree_.Background().Graphic());
    if (tree_.HasOption(toStaticBackground)) {
        return DrawStaticBackground(picture, strip_.Canvas(), target_origin + corner, rect, tree_.Color());
    }
    DrawTiledBackground(picture, strip_.Canvas(), target_origin - corner, rect);
}

void RowPainter::PaintBelowRows(int top) {
    const int height = window_.Bottom - top;
    const TTreePaintRecord strip = StartStrip(top, height);
    TCanvas& canvas = *strip.Canvas;
    const TRect rect{window_.Left, 0, window_.Right, height};

    // The application counts across as the target does.
    canvas.WindowOrigin.X += shift_.X;
    const bool handled = tree_.DoPaintBackground(canvas, rect.Moved(shift_.X, 0));
    canvas.WindowOrigin = rect.TopLeft();
    if (!handled && use_background_) {
        PaintPicture(rect, top);
    } else if (!handled) {
        canvas.Brush = {tree_.Color()};
        canvas.FillRect(rect);
        PaintEmptyColumns(strip);
    }
    FinishStrip(top, height);
}

void RowPainter::PaintEmptyColumns(const TTreePaintRecord& strip) {
    TCanvas& canvas = *strip.Canvas;
    const bool full_lines = passes_.Has(ppGridLines) && tree_.HasOption(toFullVertGridLines);
    canvas.Font.Color = tree_.Colors().GridLineColor();
    for (const TLazyTreeColumn* column : tree_.Header().Columns().VisibleColumns()) {
        const TRect area = TRect::At({column->Left(), 0}, {column->Width(), strip.CellRect.Bottom});
        if (!column->Has(coParentColor)) {
            canvas.Brush = {column->Color()};
            canvas.FillRect(area);
        }
        if (full_lines && HasVerticalGridLine(tree_, column->Position())) {
            tree_.PaintDottedVertLine(strip, area.Top, area.Right - 1, area.Bottom);
        }
    }
}

}  // namespace reelpost::tree
