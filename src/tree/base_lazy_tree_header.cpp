#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/bevel.h"
#include "tree/view/cell_layout.h"

namespace reelpost::tree {

void TBaseLazyTree::SetHeader(const TTreeHeader& header) { header_->Assign(header); }

SortOrder TBaseLazyTree::HeaderSortOrder() const { return {Header().SortColumn(), Header().SortDirection()}; }

TColumnIndex TBaseLazyTree::HeaderMainColumn() const { return Header().MainColumn(); }

bool TBaseLazyTree::IsValidColumn(TColumnIndex column) const { return Header().Columns().ColumnIndexValid(column); }

bool TBaseLazyTree::ColumnAllowsFocus(TColumnIndex column) const { return Header().ColumnAllowsFocus(column); }

TColumnIndex TBaseLazyTree::VisibleFocusColumn(TColumnIndex column) const {
    const TLazyTreeColumns& columns = Header().Columns();
    if (columns.Count() == 0) return column;
    for (TColumnIndex wanted : {column, Header().MainColumn()}) {
        if (columns.ColumnIndexValid(wanted) && columns[wanted].Has(coVisible)) return wanted;
    }
    return std::max(columns.FirstVisibleColumn(/*only_focusable=*/true), kNoColumn);
}

TRect TBaseLazyTree::ComputeHeaderRect() const {
    const TSize border = MeasureBorder();
    const FrameInsets insets = InsetsOf(Bevel());
    const TRect inside =
        TRect{0, 0, width(), height()}.Inflated(border.Width - insets.left, border.Height - insets.top);
    return {inside.Left, inside.Top, inside.Right, inside.IsEmpty() ? inside.Top : inside.Top + Header().ShownHeight()};
}

int TBaseLazyTree::GetMaxColumnWidth(TColumnIndex column, bool only_nodes_in_view) {
    if (OnBeforeGetMaxColumnWidth) OnBeforeGetMaxColumnWidth(Header(), column, only_nodes_in_view);
    const int width = CellLayout(*this).MaxColumnWidth(column, only_nodes_in_view);
    if (OnAfterGetMaxColumnWidth) OnAfterGetMaxColumnWidth(Header(), column);
    return width;
}

void TBaseLazyTree::DoColumnResize(TColumnIndex column) {
    if (IsLoading() || !HandleAllocated()) return;
    for (PLazyNode node = GetFirstNodeNoInit(); node != nullptr; node = GetNextNodeNoInit(node)) {
        if (node->States.Has(nsMultiline)) node->States.Exclude(nsHeightMeasured);
    }
    RefreshHorizontalScrollBar(true);

    const TLazyTreeColumns& columns = Header().Columns();
    // Right to left the columns keep to the right edge, so those on either side may move.
    const bool only_from_column =
        columns.ColumnIndexValid(column) && !UseRightToLeftAlignment() && !HasOption(toAutoSpanColumns);
    InvalidateRect({only_from_column ? columns.ColumnBounds(column).Left : 0, 0, ClientWidth(), ClientHeight()});
    Header().InvalidateHeader(columns.ColumnIndexValid(column) ? &columns[column] : nullptr, /*to_border=*/true);
    if (Header().IsTrackingDivider()) Repaint();

    if (OnColumnResize) OnColumnResize(Header(), column);
    if (States().Has(tsEditing)) PositionEditor();
}

void TBaseLazyTree::DoHeaderClick(TColumnIndex column, TMouseButton button, TShiftState shift, TPoint point) {
    if (OnHeaderClick) OnHeaderClick(Header(), column, button, shift, point);
}

void TBaseLazyTree::DoHeaderDblClick(TColumnIndex column, TMouseButton button, TShiftState shift, TPoint point) {
    if (OnHeaderDblClick) OnHeaderDblClick(Header(), column, button, shift, point);
}

void TBaseLazyTree::DoHeaderMouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    if (OnHeaderMouseDown) OnHeaderMouseDown(Header(), button, shift, point);
}

void TBaseLazyTree::DoHeaderMouseMove(TShiftState shift, TPoint point) {
    if (OnHeaderMouseMove) OnHeaderMouseMove(Header(), shift, point);
}

void TBaseLazyTree::DoHeaderMouseUp(TMouseButton button, TShiftState shift, TPoint point) {
    if (OnHeaderMouseUp) OnHeaderMouseUp(Header(), button, shift, point);
}

bool TBaseLazyTree::DoHeaderDragging(TColumnIndex column) {
    bool allowed = true;
    if (OnHeaderDragging) OnHeaderDragging(Header(), column, allowed);
    return allowed;
}

void TBaseLazyTree::DoHeaderDragged(TColumnIndex column, int old_position) {
    if (OnHeaderDragged) OnHeaderDragged(Header(), column, old_position);
}

void TBaseLazyTree::DoHeaderDraggedOut(TColumnIndex column, TPoint screen_point) {
    if (OnHeaderDraggedOut) OnHeaderDraggedOut(Header(), column, screen_point);
}

void TBaseLazyTree::DoHeaderDraw(TCanvas& canvas, TLazyTreeColumn& column, const TRect& rect, bool hover, bool pressed,
                                 TTreeDropMarkMode drop_mark) {
    if (OnHeaderDraw) OnHeaderDraw(Header(), canvas, column, rect, hover, pressed, drop_mark);
}

void TBaseLazyTree::DoHeaderDrawQueryElements(THeaderPaintInfo& info, THeaderPaintElements& elements) {
    if (OnHeaderDrawQueryElements) OnHeaderDrawQueryElements(Header(), info, elements);
}

void TBaseLazyTree::DoAdvancedHeaderDraw(THeaderPaintInfo& info, THeaderPaintElements elements) {
    if (OnAdvancedHeaderDraw) OnAdvancedHeaderDraw(Header(), info, elements);
}

void TBaseLazyTree::DoGetHeaderCursor(QCursor& cursor) {
    if (OnGetHeaderCursor) OnGetHeaderCursor(Header(), cursor);
}

void TBaseLazyTree::DoCanSplitterResizeColumn(TPoint point, TColumnIndex column, bool& allowed) {
    if (OnCanSplitterResizeColumn) OnCanSplitterResizeColumn(Header(), point, column, allowed);
}

void TBaseLazyTree::DoBeforeAutoFitColumns(TSmartAutoFitType& type) {
    if (OnBeforeAutoFitColumns) OnBeforeAutoFitColumns(Header(), type);
}

void TBaseLazyTree::DoAfterAutoFitColumns() {
    if (OnAfterAutoFitColumns) OnAfterAutoFitColumns(Header());
}

}  // namespace reelpost::tree
