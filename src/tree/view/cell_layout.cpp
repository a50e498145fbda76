#include "tree/view/cell_layout.h"

#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/decorations.h"

namespace reelpost::tree {

namespace {

constexpr int kImageGap = 2;

int RoomFor(const TImageList* images) { return images != nullptr ? images->Width() + kImageGap : 0; }

void TakeFromLeadingEdge(TRect& rect, int width, bool right_to_left) {
    right_to_left ? rect.Right -= width : rect.Left += width;
}

/// Of a shown node. The parent's total lets it count from whichever end is nearer.
int HeightOfEarlierSiblings(PLazyNode node) {
    const auto sum = [](PLazyNode run, NodeLink<TLazyNode> TLazyNode::*step) {
        uint32_t height = 0;
        for (; run != nullptr; run = run->*step) height += run->States.Has(nsVisible) ? run->TotalHeight : 0;
        return height;
    };
    const TLazyNode& parent = *node->Parent;
    if (node->Index <= parent.ChildCount / 2) return sum(node->PrevSibling, &TLazyNode::PrevSibling);
    return parent.TotalHeight - parent.NodeHeight - sum(node, &TLazyNode::NextSibling);
}

}  // namespace

bool CellLayout::IsMain(TColumnIndex column) const {
    return column == kNoColumn || column == tree_.Header().MainColumn();
}

bool CellLayout::ShowsChecks() const { return tree_.HasOption(toCheckSupport) && tree_.CheckImages() != nullptr; }

int CellLayout::IndentWidth(PLazyNode node) const {
    return tree_.Indent() * (tree_.GetNodeLevel(node) + tree_.HasOption(toShowRoot));
}

int CellLayout::CheckWidth(PLazyNode node) const {
    return ShowsChecks() && node->CheckType != ctNone ? RoomFor(tree_.CheckImages()) : 0;
}

CellLayout::Bands CellLayout::BandsOf(PLazyNode node, TColumnIndex column) const {
    const auto room_for = [&](const TImageList* images, TTreeImageKind kind) {
        return images != nullptr && tree_.NodeHasImage(node, kind, column) ? RoomFor(images) : 0;
    };
    const bool is_main = IsMain(column);
    Bands bands{.indent = is_main ? IndentWidth(node) : 0};
    bands.check = bands.indent + tree_.Margin() + (is_main ? CheckWidth(node) : 0);
    bands.state = bands.check + room_for(tree_.StateImages(), ikState);
    bands.image = bands.state + room_for(tree_.Images(), ikNormal);
    return bands;
}

CellLayout::Flow CellLayout::FlowOf(TColumnIndex column) const {
    const auto flow = [](const auto& of) { return Flow{of.BiDiMode(), MirroredFor(of.BiDiMode(), of.Alignment())}; };
    const TLazyTreeColumns& columns = tree_.Header().Columns();
    return columns.ColumnIndexValid(column) ? flow(columns[column]) : flow(tree_);
}

CellLayout::VerticalAlignment CellLayout::ComputeVerticalAlignment(PLazyNode node) const {
    const int height = tree_.NodeHeightOf(node);
    int center = tree_.NodeAlignment() == naFromBottom ? height - node->Align : node->Align;
    if (tree_.NodeAlignment() == naProportional) {
        const TImageList* images = tree_.Images() != nullptr ? tree_.Images() : tree_.StateImages();
        const int button_height = tree_.HasOption(toShowButtons) ? Decorations::kButtonSize : 0;
        const int placed = images != nullptr ? images->Height() : button_height;
        center = MulDiv(height - placed, node->Align, 100) + placed / 2;
    }
    return {center, center - Decorations::kButtonSize / 2};
}

void CellLayout::PlaceImage(TTreePaintRecord& record, TTreeImageSlot& slot, int center) {
    if (!slot.HasImage()) return;
    TRect& content = record.ContentRect;
    slot.X = record.RightToLeft() ? content.Right - slot.ImageList->Width() : content.Left;
    slot.Y = content.Top + center - slot.ImageList->Height() / 2;
    TakeFromLeadingEdge(content, RoomFor(slot.ImageList), record.RightToLeft());
}

void CellLayout::ShiftByIndent(TTreePaintRecord& record, int levels) const {
    const int width = tree_.Indent() * levels;
    TakeFromLeadingEdge(record.ContentRect, width, record.RightToLeft());
    for (TTreeImageSlot& slot : record.Images) slot.X += record.RightToLeft() ? -width : width;
}

void CellLayout::LayOutCell(TTreePaintRecord& record, int levels, int center) const {
    const bool is_main = IsMain(record.Column);
    record.Images = {};
    if (is_main && ShowsChecks()) {
        record.Images[iiCheck] = {.ImageIndex = tree_.CheckImageIndex(record.Node), .ImageList = tree_.CheckImages()};
    }
    if (tree_.StateImages() != nullptr) tree_.FetchImageInfo(record, ikState, tree_.StateImages(), iiState);
    if (tree_.Images() != nullptr) {
        tree_.FetchImageInfo(record, record.Node->States.Has(nsSelected) ? ikSelected : ikNormal, tree_.Images(),
                             iiNormal);
    }
    record.ContentRect = record.CellRect;
    TakeFromLeadingEdge(record.ContentRect, tree_.Margin(), record.RightToLeft());
    for (TTreeImageSlotIndex slot : {iiCheck, iiState, iiNormal}) PlaceImage(record, record.Images[slot], center);
    if (is_main) ShiftByIndent(record, levels);
}

TRect CellLayout::Aligned(TRect area, int width, TAlignment alignment) {
    if (alignment == taRightJustify) area.Left = area.Right - width;
    if (alignment == taCenter) area.Left = (area.Left + area.Right - width) / 2;
    area.Right = area.Left + width;
    return area;
}

int CellLayout::NodeTop(PLazyNode node) const {
    int top = 0;
    if (tree_.States().Has(tsUseCache)) {
        PLazyNode run = tree_.FindCacheEntryForNode(node, top);
        for (; run != nullptr && run != node; run = tree_.GetNextVisibleNodeNoInit(run)) top += run->NodeHeight;
        return top;
    }
    // The totals stand for whole subtrees, so only siblings and ancestors are visited.
    for (PLazyNode run = node; run != tree_.RootNode(); run = run->Parent) {
        top += HeightOfEarlierSiblings(run) + (run != node ? run->NodeHeight : 0);
    }
    return top;
}

TRect CellLayout::GetCellRect(PLazyNode node, TColumnIndex column, bool text_only, bool unclipped,
                              bool with_margin) const {
    if (node == nullptr || node == tree_.RootNode()) return {};
    tree_.EnsureNodeInitialized(node, /*recursive=*/false);
    if (!tree_.IsFullyVisible(node)) return {};

    const int height = tree_.NodeHeightOf(node);
    TRect cell = TRect::At({-tree_.EffectiveHorizontalOffset(), NodeTop(node) + tree_.VerticalOffset()},
                           {tree_.FullAreaRect().Right, height});
    if (column != kNoColumn) {
        const ColumnSpan bounds = tree_.Header().Columns().ColumnBounds(column);
        cell.Left = bounds.Left;
        // The column's right border is no part of the cell.
        cell.Right = bounds.Right - 1;
    }
    return text_only ? ContentRectIn(cell, node, column, unclipped, with_margin) : cell;
}

TRect CellLayout::ContentRectIn(TRect cell, PLazyNode node, TColumnIndex column, bool unclipped,
                                bool with_margin) const {
    auto [bidi_mode, alignment] = FlowOf(column);
    TakeFromLeadingEdge(cell, BandsOf(node, column).image, bidi_mode != bdLeftToRight);
    const int width = tree_.MeasureNodeWidth(node, column, nullptr);
    TRect area = cell;
    if (with_margin) tree_.DoBeforeCellPaint(tree_.Canvas(), node, column, cpmGetContentMargin, cell, area);
    if (!unclipped) return width >= area.Width() ? area : Aligned(area, width, alignment);

    if (area.Width() < width) alignment = MirroredFor(bidi_mode, taLeftJustify);
    const int lacking = std::min(tree_.Canvas().TextMetrics().Height, cell.Height()) - area.Height();
    return Aligned(area.Inflated(0, lacking > 0 ? (lacking + 1) / 2 : 0), width, alignment);
}

TPoint CellLayout::GetCellContentMargin(PLazyNode node, TColumnIndex column, TTreeContentMarginKind kind,
                                        TCanvas& canvas) const {
    if (!tree_.OnBeforeCellPaint) return {};
    const TRect cell = tree_.GetCellRect(node, column, /*text_only=*/false);
    TRect content = cell;
    tree_.DoBeforeCellPaint(canvas, node, column, cpmGetContentMargin, cell, content);
    const TPoint top_left = content.TopLeft() - cell.TopLeft(),
                 bottom_right = cell.BottomRight() - content.BottomRight();
    return kind == cmkTopLeft ? top_left : kind == cmkBottomRight ? bottom_right : top_left + bottom_right;
}

int CellLayout::VisibleContentRightEdge() const {
    int top = 0, right = 0;
    PLazyNode node = tree_.NodeAtPosition(0, 0, /*relative=*/true, top);
    const int images_width = RoomFor(tree_.StateImages()) + RoomFor(tree_.Images());
    for (; node != nullptr; node = tree_.GetNextVisibleNode(node)) {
        tree_.EnsureNodeInitialized(node, /*recursive=*/false);
        const int start = IndentWidth(node) + CheckWidth(node) + images_width;
        right = std::max(right, start + tree_.MeasureNodeWidth(node, kNoColumn, nullptr));
        top += node->NodeHeight;
        if (top > tree_.height()) break;
    }
    return right + tree_.Margin();
}

int CellLayout::MaxColumnWidth(TColumnIndex column, bool only_nodes_in_view) const {
    int top = 0, widest = 0;
    PLazyNode node =
        only_nodes_in_view ? tree_.NodeAtPosition(0, 0, /*relative=*/true, top) : tree_.GetFirstVisibleNode();
    for (; node != nullptr; node = tree_.GetNextVisibleNode(node)) {
        if (only_nodes_in_view && top > tree_.ClientHeight()) break;
        tree_.EnsureNodeInitialized(node, /*recursive=*/false);
        const int content = tree_.MeasureNodeWidth(node, column, nullptr);
        const int margin = tree_.GetCellContentMargin(node, column, cmkAllSides, nullptr).X;
        widest = std::max(widest, BandsOf(node, column).image + content + margin);
        top += node->NodeHeight;
    }
    return widest + tree_.HasOption(toShowVertGridLines);
}

void CellLayout::HitTestAt(TPoint point, TTreeHitInfo& hit, bool relative) const {
    const TLazyTreeColumns& columns = tree_.Header().Columns();
    const TRect area = tree_.FullAreaRect();
    hit = {};
    hit.HitParts.Set(hpToLeft, point.X < 0);
    hit.HitParts.Set(hpToRight, point.X > area.Right);
    hit.HitParts.Set(hpAbove, point.Y < 0);
    hit.HitParts.Set(hpBelow, point.Y > area.Bottom);
    if (!hit.HitParts.Empty()) return;
    if (relative) {
        if (point.X >= columns.FixedAreaWidth()) point.X += tree_.EffectiveHorizontalOffset();
        point.Y -= tree_.VerticalOffset();
    }

    int top = 0;
    hit.HitNode = tree_.NodeAtPosition(point.X, point.Y, /*relative=*/false, top);
    if (hit.HitNode == nullptr) return hit.HitParts.Include(hpNowhere);
    tree_.EnsureNodeInitialized(hit.HitNode, /*recursive=*/false);

    ColumnHit cell{kNoColumn, {0, area.Right}};
    if (columns.Count() > 0) cell = columns.ColumnAndBoundsAt({point.X, 0}, /*relative=*/false);
    if (cell.Column >= 0 && tree_.HasOption(toAutoSpanColumns)) {
        SpanEmptyCells(hit.HitNode, cell.Column, cell.Bounds.Left, cell.Bounds.Right);
    }
    hit.HitColumn = cell.Column;
    if (cell.Column == kInvalidColumn) return hit.HitParts.Include(hpNowhere);

    hit.HitParts = {hpOnItem};
    const Flow flow = FlowOf(cell.Column);
    const TAlignment alignment = MirroredFor(flow.bidi_mode, flow.alignment);
    const int x = point.X - cell.Bounds.Left;
    flow.bidi_mode == bdLeftToRight ? tree_.HitTestCellLeftToRight(hit, x, alignment, cell.Bounds.Width())
                                    : tree_.HitTestCellRightToLeft(hit, x, alignment, cell.Bounds.Width());
}

void CellLayout::SpanEmptyCells(PLazyNode node, TColumnIndex& column, int& left, int& right) const {
    const TLazyTreeColumns& columns = tree_.Header().Columns();
    // As in painting, only cells that read left to right span or are spanned.
    const auto can_span = [&](TColumnIndex index) { return index >= 0 && !columns[index].ReadsRightToLeft(); };
    if (!can_span(column)) return;
    for (TColumnIndex next = columns.VisibleColumnAfter(column); can_span(next) && tree_.DoGetCellIsEmpty(node, next);
         next = columns.VisibleColumnAfter(next)) {
        right += columns[next].Width();
    }
    while (can_span(columns.VisibleColumnBefore(column)) && tree_.DoGetCellIsEmpty(node, column)) {
        column = columns.VisibleColumnBefore(column);
        left -= columns[column].Width();
    }
}

void CellLayout::HitTestCell(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width,
                             TBiDiMode bidi_mode) const {
    const PLazyNode node = hit.HitNode;
    const bool right_to_left = bidi_mode != bdLeftToRight, is_main = IsMain(hit.HitColumn);
    const Bands bands = BandsOf(node, hit.HitColumn);
    const int distance = right_to_left ? cell_width - x : x;

    if (right_to_left ? distance <= bands.indent : distance < bands.indent) {
        const bool has_button = tree_.HasOption(toShowButtons) && node->States.Has(nsHasChildren);
        return hit.HitParts.Include(has_button && distance >= bands.indent - tree_.Indent() ? hpOnButton : hpOnIndent);
    }
    if (!is_main && tree_.HasOption(toReportMode)) return;
    if (is_main && distance < bands.check) {
        hit.HitParts = {hpOnItem};
        return hit.HitParts.Set(hpOnCheckBox, node->CheckType != ctNone);
    }
    if (distance < bands.state) return hit.HitParts.Include(hpOnStateImage);
    if (distance < bands.image) return hit.HitParts.Include(hpOnNormalImage);

    TRect label{0, 0, cell_width, 1};
    TakeFromLeadingEdge(label, bands.image, right_to_left);
    const int width = tree_.MeasureNodeWidth(node, hit.HitColumn, nullptr);
    if (width <= label.Width()) label = Aligned(label, width, MirroredFor(bidi_mode, alignment));
    // Read from the right, every boundary pixel belongs to the part on its left.
    const bool ends_inclusive = right_to_left && (width > label.Width() || alignment != taCenter);
    hit.HitParts.Include(x < label.Left                     ? hpLeftOfLabel
                         : x < label.Right + ends_inclusive ? hpOnLabel
                                                            : hpRightOfLabel);
}

}  // namespace reelpost::tree
