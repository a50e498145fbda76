// Scrolling and geometry.

#include <QScrollBar>

#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/cell_layout.h"
#include "tree/view/scroller.h"

namespace reelpost::tree {

int TBaseLazyTree::HorizontalOffset() const { return scroller_->Offsets().X; }

int TBaseLazyTree::VerticalOffset() const { return scroller_->Offsets().Y; }

TPoint TBaseLazyTree::ScrollOffsets() const { return scroller_->Offsets(); }

void TBaseLazyTree::ResetScrollOffsets() { SetScrollOffsets({}); }

void TBaseLazyTree::SetHorizontalOffset(int offset) { SetScrollOffsets({offset, VerticalOffset()}); }

void TBaseLazyTree::SetVerticalOffset(int offset) { SetScrollOffsets({HorizontalOffset(), offset}); }

bool TBaseLazyTree::SetScrollOffsets(TPoint offsets, TTreeScrollUpdateOptions options,
                                     const std::optional<TRect>& clip) {
    return scroller_->SetOffsets(offsets, options, clip);
}

int TBaseLazyTree::EffectiveHorizontalOffset() const { return scroller_->EffectiveHorizontalOffset(); }

TSize TBaseLazyTree::ScrollRange() const { return {scroller_->RangeX(), scroller_->RangeY()}; }

TRect TBaseLazyTree::FullAreaRect() const {
    return {0, 0, std::max(ClientWidth(), scroller_->RangeX()), std::max(ClientHeight(), scroller_->RangeY())};
}

// Qt repaints a bar when it needs to, and only then.
void TBaseLazyTree::RefreshHorizontalScrollBar(bool /*repaint*/) { scroller_->RefreshBar(sbHorizontal); }

void TBaseLazyTree::RefreshVerticalScrollBar(bool /*repaint*/) { scroller_->RefreshBar(sbVertical); }

void TBaseLazyTree::UpdateBothScrollBars(bool repaint) {
    if (HandleAllocated()) scroller_->RefreshBothBars(repaint);
}

bool TBaseLazyTree::ScrollNodeIntoView(PLazyNode node, bool center, bool horizontally) {
    return scroller_->ScrollNodeIntoView(node, center, horizontally);
}

bool TBaseLazyTree::ScrollColumnIntoView(TColumnIndex column, bool center) {
    return scroller_->ScrollColumnIntoView(column, center);
}

PLazyNode TBaseLazyTree::CurrentTopNode() { return NodeAtPosition(0, 0); }

void TBaseLazyTree::MakeTopNode(PLazyNode node) { scroller_->MakeTopNode(node); }

void TBaseLazyTree::DoScroll(int delta_x, int delta_y) { Fire(OnScroll, delta_x, delta_y); }

void TBaseLazyTree::DoShowScrollbar(TScrollBarKind kind, bool show) {
    scroller_->ShowBar(kind, show);
    Fire(OnShowScrollbar, kind, show);
}

void TBaseLazyTree::Scrolled(TScrollBarKind kind, TScrollCode code, int position) {
    scroller_->HandleBar(kind, code, position);
}

void TBaseLazyTree::Resize() {
    if (!HandleAllocated()) return;
    const int width = ClientWidth();
    Header().HandleHeaderMessage({HeaderMessage::kResize});
    if (States().HasAny({tsSizing, tsWindowCreating}) || ClientHeight() < 1) return;
    DoStateChange({tsSizing}, {});
    ScopeExit done([&] { DoStateChange({}, {tsSizing}); });
    Header().DistributeSpringWidth();
    UpdateBothScrollBars(true);
    // While a widget is being shown, Qt drops the event for the room that a scroll bar gives or takes.
    if (ClientWidth() != width) Header().HandleHeaderMessage({HeaderMessage::kResize});
    if (States().Has(tsEditing) && !Header().HasColumns()) PositionEditor();
}

TSize TBaseLazyTree::MeasureBorder() const { return {-frameWidth(), -frameWidth()}; }

int TBaseLazyTree::RightToLeftOffset(bool exclude_scroll_bar) const {
    const bool counts_bar = !exclude_scroll_bar && verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    return std::max(ClientWidth() - scroller_->RangeX(), 0) +
           (counts_bar ? verticalScrollBar()->sizeHint().width() : 0);
}

int TBaseLazyTree::ColumnsOrigin() const {
    return UseRightToLeftAlignment() && Header().HasColumns() ? RightToLeftOffset(/*exclude_scroll_bar=*/true) : 0;
}

TRect TBaseLazyTree::GetCellRect(PLazyNode node, TColumnIndex column, bool text_only, bool unclipped,
                                 bool with_content_margin) {
    return CellLayout(*this).GetCellRect(node, column, text_only, unclipped, with_content_margin);
}

TTreeHitInfo TBaseLazyTree::HitTestAt(TPoint point, bool relative) {
    TTreeHitInfo hit;
    CellLayout(*this).HitTestAt(point, hit, relative);
    return hit;
}

void TBaseLazyTree::HitTestCellLeftToRight(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width) {
    CellLayout(*this).HitTestCell(hit, x, alignment, cell_width, bdLeftToRight);
}

void TBaseLazyTree::HitTestCellRightToLeft(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width) {
    CellLayout(*this).HitTestCell(hit, x, alignment, cell_width, bdRightToLeft);
}

int TBaseLazyTree::MeasureNodeWidth(PLazyNode, TColumnIndex, TCanvas*) { return 0; }

TPoint TBaseLazyTree::GetCellContentMargin(PLazyNode node, TColumnIndex column, TTreeContentMarginKind kind,
                                           TCanvas* canvas) {
    if (!OnBeforeCellPaint) return {};
    return CellLayout(*this).GetCellContentMargin(node, column, kind, canvas ? *canvas : Canvas());
}

CellTextInfo TBaseLazyTree::GetCellTextInfo(PLazyNode, TColumnIndex) { return {Font()}; }

int TBaseLazyTree::VisibleContentRightEdge() { return CellLayout(*this).VisibleContentRightEdge(); }

bool TBaseLazyTree::NodeHasImage(PLazyNode node, TTreeImageKind kind, TColumnIndex column) {
    bool ghosted = false;
    int index = -1;
    DoGetImageIndex(node, kind, column, ghosted, index);
    return index >= 0;
}

void TBaseLazyTree::FetchImageInfo(TTreePaintRecord& record, TTreeImageKind kind, TImageList* images,
                                   TTreeImageSlotIndex index) {
    TTreeImageSlot& slot = record.Images[index] = {};
    TImageList* own = DoGetImageIndex(record.Node, kind, record.Column, slot.Ghosted, slot.ImageIndex);
    slot.ImageList = own != nullptr ? own : images;
}

TImageList* TBaseLazyTree::DoGetImageIndex(PLazyNode node, TTreeImageKind kind, TColumnIndex column, bool& ghosted,
                                           int& index) {
    TImageList* images = nullptr;
    if (OnGetImageIndexEx) {
        OnGetImageIndexEx(*this, node, kind, column, ghosted, index, images);
    } else if (OnGetImageIndex) {
        OnGetImageIndex(*this, node, kind, column, ghosted, index);
    }
    return images;
}

void TBaseLazyTree::DoGetImageText(PLazyNode node, TTreeImageKind kind, TColumnIndex column, std::u16string& text) {
    Fire(OnGetImageText, node, kind, column, text);
}

bool TBaseLazyTree::DoGetCellIsEmpty(PLazyNode node, TColumnIndex column) {
    bool is_empty = true;
    Fire(OnGetCellIsEmpty, node, column, is_empty);
    return is_empty;
}

int TBaseLazyTree::DoIncrementalSearch(PLazyNode node, const std::u16string& text) {
    int result = 0;
    Fire(OnIncrementalSearch, node, text, result);
    return result;
}

std::u16string TBaseLazyTree::GetNodeHintText(PLazyNode, TColumnIndex, TTreeTooltipLineBreakStyle& style) {
    style = hlbDefault;
    return ToWide(toolTip());
}

std::u16string TBaseLazyTree::GetNodeTooltipText(PLazyNode node, TColumnIndex column,
                                                 TTreeTooltipLineBreakStyle& style) {
    return TBaseLazyTree::GetNodeHintText(node, column, style);
}

}  // namespace reelpost::tree
