#include "tree/view/cell_painter.h"

#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/blend.h"
#include "tree/view/decorations.h"

namespace reelpost::tree {

void UseSelectionColors(const TBaseLazyTree& tree, TCanvas& canvas) {
    const TTreeColors& colors = tree.Colors();
    const bool focused = tree.LooksFocused();
    canvas.Brush = {focused ? colors.FocusedSelectionColor() : colors.UnfocusedSelectionColor()};
    canvas.Pen = {focused ? colors.FocusedSelectionBorderColor() : colors.UnfocusedSelectionBorderColor()};
}

bool HasVerticalGridLine(const TBaseLazyTree& tree, uint32_t position) {
    const TTreeHeader& header = tree.Header();
    const bool meets_edge = header.Has(hoAutoResize) && std::cmp_equal(position + 1, header.Columns().Count());
    return tree.HasOption(toShowVertGridLines) && !meets_edge;
}

CellPainter::CellPainter(TBaseLazyTree& tree, const TTreePaintRecord& row, const TLineImage& lines)
    : tree_(tree),
      layout_(tree),
      row_(row),
      lines_(lines),
      vertical_(layout_.ComputeVerticalAlignment(row.Node)),
      canvas_(*row.Canvas) {}

void CellPainter::Paint(int left, int right) {
    const TLazyTreeColumns& columns = tree_.Header().Columns();
    TColumnIndex next = columns.Count() > 0 ? columns.FirstVisibleColumn() : kNoColumn;
    while (next == kNoColumn || columns.ColumnIndexValid(next)) {
        StartCell(next);
        if (cell_.CellRect.Left >= right) break;
        if (cell_.PaintPasses.Has(ppMainColumnOnly) && !IsMainColumn()) {
            next = columns.VisibleColumnAfter(next);
            continue;
        }
        tree_.AdjustCellSpan(cell_, next);
        if (cell_.CellRect.Right > left) PaintCell();
        if (cell_.Column == kNoColumn) break;
    }
}

void CellPainter::StartCell(TColumnIndex index) {
    cell_ = row_;
    cell_.Column = index;
    const CellLayout::Flow flow = layout_.FlowOf(index);
    cell_.BidiMode = flow.bidi_mode;
    cell_.Alignment = flow.alignment;
    if (IsBeingEdited()) cell_.PaintPasses.Exclude(ppSelection);
    if (index == kNoColumn) return cell_.PaintPasses.Exclude(ppColumnColor);

    const TLazyTreeColumn& column = tree_.Header().Columns()[index];
    cell_.Position = column.Position();
    cell_.CellRect.Left = column.Left();
    cell_.CellRect.Right = column.Left() + column.Width();
    const bool row_selected =
        cell_.Node->States.Has(nsSelected) && tree_.HasOption(toFullRowSelect) && cell_.PaintPasses.Has(ppSelection);
    if (row_selected || column.Has(coParentColor)) cell_.PaintPasses.Exclude(ppColumnColor);
}

bool CellPainter::IsMainColumn() const { return cell_.Column == tree_.Header().MainColumn(); }

bool CellPainter::IsBeingEdited() const {
    return tree_.States().Has(tsEditing) && cell_.Node == tree_.FocusedNode() &&
           (cell_.Column == kNoColumn || cell_.Column == tree_.Interaction().EditColumn);
}

void CellPainter::PaintCell() {
    cell_.NodeWidth = tree_.MeasureNodeWidth(cell_.Node, cell_.Column, &canvas_);
    layout_.LayOutCell(cell_, lines_.size(), vertical_.center);
    if (cell_.Column != kNoColumn) canvas_.IntersectClipRect(cell_.CellRect);

    if (cell_.PaintPasses.Has(ppGridLines)) {
        if (tree_.HasOption(toShowHorzGridLines)) PaintHorizontalGridLine();
        if (cell_.Column != kNoColumn && HasVerticalGridLine(tree_, cell_.Position)) PaintVerticalGridLine();
    }
    PaintCellSelection();
    if (IsMainColumn()) PaintStructure();
    if (cell_.Images[iiState].HasImage()) tree_.DrawNodeImage(cell_, iiState, /*with_overlay=*/false);
    if (cell_.Images[iiNormal].HasImage()) tree_.DrawNodeImage(cell_, iiNormal, /*with_overlay=*/true);
    if (!IsBeingEdited()) tree_.PaintNodeContent(cell_);
    tree_.DoAfterCellPaint(canvas_, cell_.Node, cell_.Column, cell_.CellRect);
    canvas_.ClipRegion.reset();
}

void CellPainter::PaintHorizontalGridLine() {
    TRect line = cell_.CellRect;
    if (IsMainColumn() && tree_.LineMode() == lmBands) {
        (cell_.RightToLeft() ? line.Right : line.Left) +=
            (cell_.RightToLeft() ? -1 : 1) * tree_.Indent() * std::ssize(lines_);
        --line.Right;
    }
    canvas_.Font.Color = tree_.Colors().GridLineColor();
    tree_.PaintDottedHorzLine(cell_, line.Left, line.Bottom - 1, line.Right);
    --cell_.CellRect.Bottom;
    --cell_.ContentRect.Bottom;
}

void CellPainter::PaintVerticalGridLine() {
    if (!cell_.RightToLeft() || !tree_.DoGetCellIsEmpty(cell_.Node, cell_.Column)) {
        canvas_.Font.Color = tree_.Colors().GridLineColor();
        tree_.PaintDottedVertLine(cell_, cell_.CellRect.Top, cell_.CellRect.Right - 1, cell_.CellRect.Bottom);
    }
    --cell_.CellRect.Right;
    --cell_.ContentRect.Right;
}

bool CellPainter::ChooseSelectionColors() {
    const bool selected = cell_.Node->States.Has(nsSelected);
    if (cell_.Node != tree_.Interaction().DropTargetNode) {
        if (selected) UseSelectionColors(tree_, canvas_);
        return selected;
    }
    canvas_.Brush = {tree_.Colors().DropTargetColor()};
    canvas_.Pen = {tree_.Colors().DropTargetBorderColor()};
    return selected || tree_.Interaction().LastDropMode == dmOnNode;
}

void CellPainter::PaintCellSelection() {
    const TRect& cell = cell_.CellRect;
    if (cell_.PaintPasses.Has(ppColumnColor)) {
        canvas_.Brush = {tree_.Header().Columns()[cell_.Column].Color()};
        canvas_.FillRect(cell);
    }
    tree_.DoBeforeCellPaint(canvas_, cell_.Node, cell_.Column, cpmPaint, cell, cell_.ContentRect);

    const bool in_focused_column = cell_.Column == tree_.FocusedColumn(), full_row = tree_.HasOption(toFullRowSelect);
    if (!in_focused_column && !full_row) return;
    TRect inner = cell_.ContentRect;
    if (cell_.NodeWidth < inner.Width()) inner = CellLayout::Aligned(inner, cell_.NodeWidth, cell_.Alignment);
    if (tree_.HasOption(toGridExtensions)) inner = cell;

    if (cell_.PaintPasses.Has(ppSelection) && ChooseSelectionColors()) {
        if (full_row) inner = cell;
        if (tree_.HasOption(toUseBlendedSelection)) {
            BlendColor(canvas_, inner, canvas_.Brush.Color, tree_.SelectionBlendFactor);
        } else if (!inner.IsEmpty()) {
            canvas_.RoundRect(inner, tree_.SelectionCurveRadius(), tree_.SelectionCurveRadius());
        }
    }
    if (cell_.PaintPasses.Has(ppFocusRect) && in_focused_column && cell_.Node == tree_.FocusedNode() &&
        tree_.LooksFocused() && !inner.IsEmpty()) {
        canvas_.DrawFocusRect(inner);
    }
}

void CellPainter::PaintStructure() {
    const int levels = lines_.size(), indent = tree_.Indent();
    if (tree_.HasOption(toShowTreeLines)) tree_.DrawTreeLines(cell_, vertical_.center, lines_);
    const TNodeStateFlags states = cell_.Node->States.Get();
    const bool nothing_to_show = states.Has(nsAllChildrenHidden) && tree_.HasOption(toAutoHideButtons);
    if (tree_.HasOption(toShowButtons) && states.Has(nsHasChildren) && !nothing_to_show) {
        const int x = (levels - 1) * indent + Round((indent - Decorations::kButtonSize) / 2.0);
        tree_.DrawExpandButton(canvas_, cell_.Node, cell_.BidiMode, vertical_.button_top, x, cell_.CellRect);
    }
    if (cell_.Images[iiCheck].HasImage()) tree_.DrawCheckImage(cell_);
}

}  // namespace reelpost::tree
