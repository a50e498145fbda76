#include "tree/view/scroller.h"

#include <QScrollBar>
#include <QStyle>

#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"

namespace reelpost::tree {

namespace {

int ClampOffset(int offset, int page, int range) { return std::min(0, std::max(offset, page - range)); }

QScrollBar& BarOf(const TBaseLazyTree& tree, TScrollBarKind kind) {
    return *(kind == sbHorizontal ? tree.horizontalScrollBar() : tree.verticalScrollBar());
}

}  // namespace

int Scroller::RangeX() const {
    return tree_.Header().HasColumns() ? tree_.Header().Columns().TotalColumnsWidth() : content_width_;
}

int Scroller::RangeY() const {
    const TLazyNode& root = *tree_.RootNode();
    return std::clamp<int64_t>(int64_t{root.TotalHeight} - root.NodeHeight + tree_.BottomSpace(), 0, INT32_MAX);
}

int Scroller::Page(TScrollBarKind kind) const {
    return kind == sbHorizontal ? tree_.ClientWidth() : tree_.ClientHeight();
}

int Scroller::EffectiveHorizontalOffset() const {
    return tree_.UseRightToLeftAlignment() ? std::max(0, RangeX() + offsets_.X - tree_.ClientWidth()) : -offsets_.X;
}

int Scroller::HorizontalOffsetFor(int effective_offset) const {
    return tree_.UseRightToLeftAlignment() ? tree_.ClientWidth() + effective_offset - RangeX() : -effective_offset;
}

bool Scroller::SetOffsets(TPoint value, TTreeScrollUpdateOptions options, const std::optional<TRect>& clip) {
    value = {ClampOffset(value.X, tree_.ClientWidth(), RangeX()), ClampOffset(value.Y, tree_.ClientHeight(), RangeY())};
    TPoint delta = value - offsets_;
    if (delta == TPoint{}) return false;
    if (tree_.UseRightToLeftAlignment()) delta.X = -delta.X;
    offsets_ = value;
    CancelHint();

    if (tree_.UpdateCount() == 0) {
        if (!options.Has(soScrollClientArea)) shown_origin_ = shown_origin_ + delta;
        MoveContent(clip);
        if (options.Has(soUpdateFrame)) UpdateFrame(delta, options);
    }
    tree_.DoScroll(delta.X, delta.Y);
    return true;
}

void Scroller::MoveContent(const std::optional<TRect>& clip) {
    const TPoint origin{-EffectiveHorizontalOffset(), offsets_.Y};
    const TPoint delta = origin - std::exchange(shown_origin_, origin);
    if (delta == TPoint{}) return;
    const int fixed_width = tree_.Header().Columns().FixedAreaWidth();
    if (tree_.ShowsBackground() || tree_.States().Has(tsPainting)) {
        MoveChildren(delta, fixed_width);
        return tree_.Invalidate();
    }
    QWidget& client = *tree_.viewport();
    if (!clip && fixed_width == 0) return client.scroll(delta.X, delta.Y);

    // Given a rectangle, Qt moves only the pixels.
    const TRect area = clip.value_or(tree_.ClientRect());
    client.scroll(delta.X, 0, ToQRect(area.Intersected({fixed_width, area.Top, area.Right, area.Bottom})));
    client.scroll(0, delta.Y, ToQRect(area));
    MoveChildren(delta, fixed_width);
}

void Scroller::MoveChildren(TPoint delta, int from_x) {
    for (QWidget* child : tree_.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        // A widget that has been scrolled in under the fixed columns must still come out again.
        constexpr char kScrolls[] = "scrollsSideways";
        const bool was_under =
            child->property(kScrolls).toPoint() == child->pos() && child->property(kScrolls).isValid();
        const bool scrolls = from_x == 0 || child->x() >= from_x || was_under;
        child->move(child->pos() + QPoint(scrolls ? delta.X : 0, delta.Y));
        child->setProperty(kScrolls, scrolls ? child->pos() : QVariant());
    }
}

void Scroller::UpdateFrame(TPoint delta, TTreeScrollUpdateOptions options) {
    const TLazyTreeStates states = tree_.States();
    const bool repaint = options.Has(soRepaintScrollBars);
    if (delta.X != 0) {
        if (options.Has(soRepaintHeader)) tree_.Header().InvalidateHeader();
        if (!states.Has(tsSizing) && HasBar(sbHorizontal)) tree_.RefreshHorizontalScrollBar(repaint);
    }
    if (delta.Y == 0 || states.HasAny({tsSizing, tsThumbTracking})) return;
    tree_.RefreshVerticalScrollBar(repaint);
    // Without columns the width is that of the rows in view.
    if (!tree_.Header().HasColumns() && !states.Has(tsDrawSelecting)) tree_.RefreshHorizontalScrollBar(repaint);
}

bool Scroller::HasBar(TScrollBarKind kind) const {
    const TScrollStyle bars = tree_.ScrollBarOptions().ScrollBars();
    return bars == ssBoth || bars == (kind == sbHorizontal ? ssHorizontal : ssVertical);
}

bool Scroller::NeedsBar(TScrollBarKind kind) const {
    return HasBar(kind) && (Page(kind) < Range(kind) || tree_.ScrollBarOptions().AlwaysVisible());
}

void Scroller::ShowBar(TScrollBarKind kind, bool show) {
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (kind == sbHorizontal && policy != tree_.horizontalScrollBarPolicy()) tree_.setHorizontalScrollBarPolicy(policy);
    if (kind == sbVertical && policy != tree_.verticalScrollBarPolicy()) tree_.setVerticalScrollBarPolicy(policy);
}

bool Scroller::PostponeWhilePainting() {
    // Nodes are initialised and measured as they are painted, but no widget may change its size then.
    if (!tree_.States().Has(tsPainting)) return false;
    if (!std::exchange(refresh_posted_, true)) {
        tree_.Post([this] {
            refresh_posted_ = false;
            tree_.UpdateBothScrollBars(true);
        });
    }
    return true;
}

void Scroller::MeasureContentWidth() {
    if (tree_.Header().HasColumns()) return;
    const int before = tree_.FullAreaRect().Right;
    content_width_ = tree_.VisibleContentRightEdge();
    // Whatever is aligned to the rows' right end moves with it.
    if (tree_.FullAreaRect().Right != before) tree_.Invalidate();
}

void Scroller::RefreshBar(TScrollBarKind kind) {
    if (tree_.States().Has(tsUpdating) || PostponeWhilePainting()) return;
    if (kind == sbHorizontal) MeasureContentWidth();
    tree_.DoShowScrollbar(kind, NeedsBar(kind));
    tree_.SetScrollOffsets(offsets_, kFullScrollUpdate, std::nullopt);
    // An update, or a new width in a right-to-left tree, moves the content without changing the offsets.
    MoveContent(std::nullopt);

    const TScrollBarOptions& options = tree_.ScrollBarOptions();
    const bool horizontal = kind == sbHorizontal;
    tree_.SetScrollInfo(kind, {.Range = Range(kind),
                               .Page = Page(kind),
                               .Position = horizontal ? EffectiveHorizontalOffset() : -offsets_.Y,
                               .Line = horizontal ? options.HorizontalIncrement : options.VerticalIncrement});
    BarOf(tree_, kind).setEnabled(Page(kind) < Range(kind));
}

void Scroller::RefreshBothBars(bool repaint) {
    // A bar that appears takes room, which the other may then lack.
    constexpr int kMostRounds = 3;
    for (int round = 0; round < kMostRounds; ++round) {
        const TRect client = tree_.ClientRect();
        tree_.RefreshVerticalScrollBar(repaint);
        tree_.RefreshHorizontalScrollBar(repaint);
        if (tree_.ClientRect() == client) break;
    }
}

int Scroller::OffsetAfter(TScrollBarKind kind, TScrollCode code, int position) const {
    const TScrollBarOptions& options = tree_.ScrollBarOptions();
    int offset = offsets_.Y, line = options.VerticalIncrement, page = Page(kind);
    if (kind == sbHorizontal) {
        const int sign = tree_.UseRightToLeftAlignment() ? -1 : 1;
        offset = offsets_.X;
        line = sign * options.HorizontalIncrement;
        page = sign * (page - tree_.Header().Columns().FixedAreaWidth());
    }
    switch (code) {
        case scLineUp: return offset + line;
        case scLineDown: return offset - line;
        case scPageUp: return offset + page;
        case scPageDown: return offset - page;
        case scTop: return 0;
        case scBottom: return -Range(kind);
        default: return kind == sbHorizontal ? HorizontalOffsetFor(position) : -position;
    }
}

void Scroller::HandleBar(TScrollBarKind kind, TScrollCode code, int position) {
    if (code == scEndScroll) {
        tree_.DoStateChange({}, {tsThumbTracking});
        return tree_.UpdateBothScrollBars(true);
    }
    // The wheel over a bar is reported as tracking too, but is followed by no end.
    if (code == scTrack && BarOf(tree_, kind).isSliderDown()) tree_.DoStateChange({tsThumbTracking}, {});
    const int offset = OffsetAfter(kind, code, position);
    kind == sbHorizontal ? tree_.SetHorizontalOffset(offset) : tree_.SetVerticalOffset(offset);
}

void Scroller::ExpandAncestors(PLazyNode node) {
    for (PLazyNode above = node->Parent; above != tree_.RootNode(); above = above->Parent) {
        if (!above->States.Has(nsExpanded)) tree_.ToggleExpansion(above);
    }
}

bool Scroller::ScrollNodeIntoView(PLazyNode node, bool center, bool horizontally) {
    if (node == nullptr || node == tree_.RootNode()) return false;
    ExpandAncestors(node);
    const TRect row = tree_.GetCellRect(node, kNoColumn, /*text_only=*/false);
    const int height = tree_.ClientHeight();
    const bool out_of_view = row.Top < 0 || row.Bottom > height || center;
    if (row.Top < 0) {
        tree_.SetVerticalOffset(offsets_.Y - row.Top + (center ? height / 2 : 0));
    } else if (out_of_view) {
        const bool had_bar = NeedsBar(sbHorizontal);
        tree_.SetVerticalOffset(offsets_.Y + (center ? height / 2 : height) - row.Bottom);
        // The rows that came into view may have brought up a horizontal bar, which now covers the node.
        if (!had_bar && !tree_.Header().HasColumns() && NeedsBar(sbHorizontal)) {
            tree_.SetVerticalOffset(offsets_.Y - tree_.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        }
    }
    return (horizontally && tree_.ScrollColumnIntoView(tree_.FocusedColumn(), center)) || out_of_view;
}

bool Scroller::ScrollColumnIntoView(TColumnIndex column, bool center) {
    const TLazyTreeColumns& columns = tree_.Header().Columns();
    if (!columns.ColumnIndexValid(column)) return false;
    if (columns[column].Has(coFixed)) return true;
    const ColumnSpan span = columns.ColumnBounds(column);
    const int fixed_width = columns.FixedAreaWidth(), width = tree_.ClientWidth();
    int shift = 0;
    if (fixed_width == 0 || center) {
        shift = span.Left - fixed_width / 2 - width / 2 + span.Width() / 2;
    } else if (span.Right > width) {
        shift = span.Right - width;
    } else if (span.Left < fixed_width) {
        shift = span.Left - fixed_width;
    }
    if (shift != 0) tree_.SetHorizontalOffset(HorizontalOffsetFor(EffectiveHorizontalOffset() + shift));
    return true;
}

void Scroller::MakeTopNode(PLazyNode node) {
    if (node == nullptr || node == tree_.RootNode()) return;
    ExpandAncestors(node);
    tree_.SetVerticalOffset(offsets_.Y - tree_.GetCellRect(node, kNoColumn, /*text_only=*/false).Top);
}

}  // namespace reelpost::tree
