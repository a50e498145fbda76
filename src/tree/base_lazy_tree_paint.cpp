// The stages of painting.

#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/bevel.h"
#include "tree/view/decorations.h"
#include "tree/view/row_painter.h"

namespace reelpost::tree {

void TBaseLazyTree::Paint(TCanvas& canvas) { RenderClientArea(canvas, canvas.ClipRect(), kWindowPasses); }

void TBaseLazyTree::RenderClientArea(TCanvas& canvas, const TRect& area, TTreePaintPasses passes) {
    const auto render = [&](const TRect& part, int scrolled_by) {
        if (part.IsEmpty()) return;
        RenderTree(canvas, part.Moved(scrolled_by - ColumnsOrigin(), -VerticalOffset()), part.TopLeft(), passes);
    };
    const int fixed_width = Header().Columns().FixedAreaWidth();
    render(area.Intersected({0, 0, fixed_width, ClientHeight()}), 0);
    render(area.Intersected({fixed_width, 0, ClientWidth(), ClientHeight()}), EffectiveHorizontalOffset());
}

void TBaseLazyTree::RenderTree(TCanvas& canvas, const TRect& window, TPoint target, TTreePaintPasses passes,
                               TPixelFormat format) {
    if (States().Has(tsPainting)) return;
    decorations_->PrepareForPainting();
    DoStateChange({tsPainting}, {});
    ScopeExit done([&] { DoStateChange({}, {tsPainting}); });
    DoBeforePaint(canvas);
    RowPainter(*this, canvas, window, target, passes, format).Paint();
    DoAfterPaint(canvas);
}

void TBaseLazyTree::PrintClient(TCanvas& canvas) {
    RenderClientArea(canvas, ClientRect(), kWindowPasses - TTreePaintPasses{ppColumnColor});
}

void TBaseLazyTree::Print(TCanvas& canvas) {
    const int header_height = Header().ShownHeight();
    Header().Columns().DrawHeaderRow(canvas, {0, 0, ClientWidth(), header_height}, -EffectiveHorizontalOffset());
    canvas.WindowOrigin.Y -= header_height;
    ScopeExit restore([&] { canvas.WindowOrigin.Y += header_height; });
    PrintClient(canvas);
}

void TBaseLazyTree::PaintBevelBorder(TCanvas& canvas) {
    const FrameInsets insets = InsetsOf(Bevel());
    const TRect client = ToRect(viewport()->geometry());
    const TRect outside{client.Left - insets.left, client.Top - Header().ShownHeight() - insets.top,
                        client.Right + insets.right, client.Bottom + insets.bottom};
    DrawBevelBorder(canvas, outside, Bevel(), Colors().BorderColor(), Ctl3D());
}

void TBaseLazyTree::SwitchRedraw(bool updating) {
    if (isVisible() || !updating) setUpdatesEnabled(!updating);
}

TRect TBaseLazyTree::RepaintNode(PLazyNode node) {
    if (UpdateCount() > 0 || !HandleAllocated()) return {};
    const TRect row = GetCellRect(node, kNoColumn, /*text_only=*/false);
    InvalidateRect(row);
    return row;
}

void TBaseLazyTree::RedrawNodeNow(PLazyNode node) {
    const TRect row = GetCellRect(node, kNoColumn, /*text_only=*/false).Intersected(ClientRect());
    if (!States().Has(tsPainting)) viewport()->repaint(ToQRect(row));
}

void TBaseLazyTree::InvalidateFromNodeDown(PLazyNode node) {
    if (UpdateCount() > 0 || !HandleAllocated()) return;
    InvalidateRect({0, GetCellRect(node, kNoColumn, /*text_only=*/false).Top, ClientWidth(), ClientHeight()});
}

void TBaseLazyTree::InvalidateColumnArea(TColumnIndex column) {
    if (UpdateCount() > 0) return;
    // A cell may have spread over its neighbours.
    const ColumnSpan span = Header().Columns().ColumnBounds(HasOption(toAutoSpanColumns) ? kNoColumn : column);
    InvalidateRect({span.Left, 0, span.Right, ClientHeight()});
}

void TBaseLazyTree::RepaintDropTarget() {
    if (interaction_.DropTargetNode != nullptr) RepaintNode(interaction_.DropTargetNode);
}

bool TBaseLazyTree::ShowsBackground() const {
    const auto* bitmap = dynamic_cast<const TBitmap*>(Background().Graphic());
    return HasOption(toShowBackground) && bitmap != nullptr && !bitmap->Empty();
}

void TBaseLazyTree::DoBeforePaint(TCanvas& canvas) { Fire(OnBeforePaint, canvas); }

bool TBaseLazyTree::DoBeforeItemPaint(TCanvas& canvas, PLazyNode node, const TRect& row) {
    bool custom_draw = false;
    Fire(OnBeforeItemPaint, canvas, node, row, custom_draw);
    return custom_draw;
}

void TBaseLazyTree::DoBeforeItemErase(TCanvas& canvas, PLazyNode node, const TRect& row, TColor& color,
                                      TItemEraseAction& action) {
    Fire(OnBeforeItemErase, canvas, node, row, color, action);
}

void TBaseLazyTree::DoAfterItemErase(TCanvas& canvas, PLazyNode node, const TRect& row) {
    Fire(OnAfterItemErase, canvas, node, row);
}

void TBaseLazyTree::AdjustCellSpan(TTreePaintRecord& record, TColumnIndex& next_non_empty) {
    next_non_empty = Header().Columns().VisibleColumnAfter(record.Column);
}

int TBaseLazyTree::CheckImageIndex(PLazyNode node) { return decorations_->CheckImageIndex(node); }

void TBaseLazyTree::DoBeforeCellPaint(TCanvas& canvas, PLazyNode node, TColumnIndex column, TTreeCellPaintMode mode,
                                      const TRect& cell, TRect& content) {
    Fire(OnBeforeCellPaint, canvas, node, column, mode, cell, content);
}

void TBaseLazyTree::DrawTreeLines(const TTreePaintRecord& record, int center, const TLineImage& lines) {
    decorations_->DrawTreeLines(record, center, lines);
}

void TBaseLazyTree::PaintDottedHorzLine(const TTreePaintRecord& record, int left, int top, int right) {
    decorations_->FillWithLinePattern(*record.Canvas, {std::min(left, right), top, std::max(left, right) + 1, top + 1});
}

void TBaseLazyTree::PaintDottedVertLine(const TTreePaintRecord& record, int top, int left, int bottom) {
    decorations_->FillWithLinePattern(*record.Canvas,
                                      {left, std::min(top, bottom), left + 1, std::max(top, bottom) + 1});
}

void TBaseLazyTree::DrawExpandButton(TCanvas& canvas, PLazyNode node, TBiDiMode bidi_mode, int button_top, int button_x,
                                     const TRect& cell) {
    decorations_->DrawExpandButton(canvas, node, bidi_mode, {button_x, button_top}, cell);
}

void TBaseLazyTree::DrawCheckImage(const TTreePaintRecord& record) { decorations_->DrawCheckImage(record); }

void TBaseLazyTree::DrawNodeImage(TTreePaintRecord& record, TTreeImageSlotIndex slot, bool with_overlay) {
    decorations_->DrawNodeImage(record, slot, with_overlay);
}

void TBaseLazyTree::DoAfterCellPaint(TCanvas& canvas, PLazyNode node, TColumnIndex column, const TRect& cell) {
    Fire(OnAfterCellPaint, canvas, node, column, cell);
}

void TBaseLazyTree::DoAfterItemPaint(TCanvas& canvas, PLazyNode node, const TRect& row) {
    Fire(OnAfterItemPaint, canvas, node, row);
}

void TBaseLazyTree::PaintDropMark(TCanvas& canvas, PLazyNode, const TRect& row) {
    decorations_->PaintDropMark(canvas, row);
}

void TBaseLazyTree::DrawSelectionRectangle(TCanvas& canvas, const TRect& selection) {
    decorations_->DrawSelectionRectangle(canvas, selection);
}

bool TBaseLazyTree::DoPaintBackground(TCanvas& canvas, const TRect& rect) {
    bool handled = false;
    Fire(OnPaintBackground, canvas, rect, handled);
    return handled;
}

void TBaseLazyTree::DoAfterPaint(TCanvas& canvas) { Fire(OnAfterPaint, canvas); }

}  // namespace reelpost::tree
