#include "tree/header/columns.h"

#include <numeric>
#include <thread>

#include "platform/base/scope_exit.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/header/header_painter.h"

namespace reelpost::tree {

namespace {

/// Edges stop here, so that sums of them fit an int.
constexpr int kFarthestEdge = 1 << 29;

template <typename T>
void MoveElement(std::vector<T>& items, int from, int to) {
    const auto at = [&](int index) { return items.begin() + index; };
    from < to ? std::rotate(at(from), at(from + 1), at(to + 1)) : std::rotate(at(to), at(from), at(from + 1));
}

TTreeColumnOptions Shown(bool only_focusable) {
    return only_focusable ? TTreeColumnOptions{coVisible, coAllowFocus} : TTreeColumnOptions{coVisible};
}

}  // namespace

TBaseLazyTree& TLazyTreeColumns::Tree() const { return header_.Tree(); }

TLazyTreeColumn& TLazyTreeColumns::operator[](TColumnIndex index) const {
    if (!ColumnIndexValid(index)) throw EListError::OutOfBounds(index);
    return *items_[index];
}

TLazyTreeColumn& TLazyTreeColumns::Add() {
    std::unique_ptr<TLazyTreeColumn> made =
        Tree().column_class_ ? Tree().column_class_(*this) : std::make_unique<TLazyTreeColumn>(*this);
    TLazyTreeColumn& column = *made;
    column.position_ = column.index_ = Count();
    items_.push_back(std::move(made));
    order_.push_back(column.index_);
    Changed(nullptr);
    return column;
}

void TLazyTreeColumns::Delete(TColumnIndex index) {
    if (!ColumnIndexValid(index)) return;
    Tree().AbortEditing();
    BeginUpdate();
    ScopeExit done([&] { EndUpdate(); });
    items_.erase(items_.begin() + index);
    Renumber();
    std::erase(order_, index);
    for (TColumnIndex& entry : order_) entry = IndexAfterRemoval(entry, index);
    for (TColumnIndex* mark : {&Mouse.Hover, &Mouse.Down, &Mouse.Track, &Mouse.Click, &Mouse.Drag, &Mouse.DropTarget}) {
        *mark = IndexAfterRemoval(*mark, index);
    }
    UpdateColumnLefts(/*force=*/true);
    header_.ColumnRemoved(index);
}

void TLazyTreeColumns::Clear() {
    Mouse = {};
    items_.clear();
    order_.clear();
    header_.ColumnsCleared();
    Changed(nullptr);
}

void TLazyTreeColumns::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TLazyTreeColumns*>(&source);
    if (other == nullptr) return TPersistent::Assign(source);
    if (other == this) return;
    BeginUpdate();
    ScopeExit done([&] { EndUpdate(); });
    Clear();
    for (const auto& column : other->items_) Add().Assign(*column);
    SetOrder(other->order_);
}

bool TLazyTreeColumns::SameColumns(const TLazyTreeColumns& other) const {
    return order_ == other.order_ &&
           std::ranges::equal(items_, other.items_, [](const auto& a, const auto& b) { return a->SameColumn(*b); });
}

void TLazyTreeColumns::EndUpdate() {
    --update_count_;
    Changed(nullptr);
}

void TLazyTreeColumns::Changed(TLazyTreeColumn* column) {
    if (!IsUpdating()) Update(column);
}

void TLazyTreeColumns::Update(TLazyTreeColumn* column) {
    if (Tree().IsLoading()) positions_pending_ = true;
    UpdateColumnLefts();
    if (Count() > 0 && header_.MainColumn() < 0) header_.SetMainColumn(0);
    if (Tree().IsLoading() || header_.IsLoading()) return;
    if (header_.Has(hoAutoResize)) FitAutoSizeColumn();
    header_.InvalidateHeader(column);
    if (column != nullptr || !Tree().HandleAllocated()) return;
    Tree().RefreshHorizontalScrollBar(true);
    Tree().Invalidate();
}

void TLazyTreeColumns::Renumber() {
    for (int index = 0; index < Count(); ++index) items_[index]->index_ = index;
}

void TLazyTreeColumns::UpdateColumnLefts(bool force) {
    if (positions_pending_ || (IsUpdating() && !force)) return;
    int64_t left = 0;
    for (int position = 0; position < Count(); ++position) {
        TLazyTreeColumn& column = *items_[order_[position]];
        column.position_ = position;
        column.left_ = std::min<int64_t>(left, kFarthestEdge);
        if (column.Has(coVisible)) left += column.width_;
    }
}

void TLazyTreeColumns::SetOrder(TIndexArray order) {
    order_ = std::move(order);
    positions_pending_ = false;
    UpdateColumnLefts(/*force=*/true);
}

void TLazyTreeColumns::ResetPositionOrder(bool right_to_left) {
    TIndexArray order(Count());
    std::iota(order.begin(), order.end(), 0);
    if (right_to_left) std::ranges::reverse(order);
    SetOrder(std::move(order));
}

void TLazyTreeColumns::RebuildPositionArray() {
    // Sorting gives a permutation even when stored positions repeat or leave gaps.
    TIndexArray order = order_;
    std::ranges::stable_sort(order, {}, [&](TColumnIndex index) { return items_[index]->position_; });
    SetOrder(std::move(order));
}

void TLazyTreeColumns::MoveIndex(TLazyTreeColumn& column, TColumnIndex index) {
    if (!ColumnIndexValid(index) || index == column.index_) return;
    TIndexArray old_indexes(Count());
    std::iota(old_indexes.begin(), old_indexes.end(), 0);
    MoveElement(old_indexes, column.index_, index);
    MoveElement(items_, column.index_, index);
    Renumber();
    for (TColumnIndex& entry : order_) entry = std::ranges::find(old_indexes, entry) - old_indexes.begin();
    Changed(nullptr);
}

void TLazyTreeColumns::MovePosition(TLazyTreeColumn& column, TColumnPosition position) {
    MoveElement(order_, std::ranges::find(order_, column.index_) - order_.begin(), position);
    UpdateColumnLefts(/*force=*/true);
    Changed(nullptr);
}

void TLazyTreeColumns::ApplyWidth(TLazyTreeColumn& column, int width) {
    column.width_ = width;
    UpdateColumnLefts();
}

void TLazyTreeColumns::FollowTree() {
    for (const auto& column : items_) column->FollowTree();
}

TColumnIndex TLazyTreeColumns::ColumnAtPosition(TColumnPosition position) const {
    return position < order_.size() ? order_[position] : kNoColumn;
}

TColumnIndex TLazyTreeColumns::Search(int position, int step, TTreeColumnOptions wanted) const {
    for (; position >= 0 && position < Count(); position += step) {
        if (items_[order_[position]]->options_.HasAll(wanted)) return order_[position];
    }
    return kInvalidColumn;
}

TColumnIndex TLazyTreeColumns::Neighbour(TColumnIndex index, int step, TTreeColumnOptions wanted) const {
    if (!ColumnIndexValid(index)) return kInvalidColumn;
    const int position =
        positions_pending_ ? std::ranges::find(order_, index) - order_.begin() : items_[index]->position_;
    return Search(position + step, step, wanted);
}

TColumnIndex TLazyTreeColumns::VisibleColumnAfter(TColumnIndex index, bool only_focusable) const {
    return Neighbour(index, 1, Shown(only_focusable));
}

TColumnIndex TLazyTreeColumns::VisibleColumnBefore(TColumnIndex index, bool only_focusable) const {
    return Neighbour(index, -1, Shown(only_focusable));
}

TColumnIndex TLazyTreeColumns::FirstVisibleColumn(bool only_focusable) const {
    return Search(0, 1, Shown(only_focusable));
}

TColumnIndex TLazyTreeColumns::LastVisibleColumn(bool only_focusable) const {
    return Search(Count() - 1, -1, Shown(only_focusable));
}

TColumnsArray TLazyTreeColumns::VisibleColumns() const {
    TColumnsArray visible;
    for (TColumnIndex index : order_) {
        if (items_[index]->Has(coVisible)) visible.push_back(items_[index].get());
    }
    return visible;
}

TColumnIndex TLazyTreeColumns::ColumnAtPoint(TPoint point, bool relative) const {
    return ColumnAndBoundsAt(point, relative).Column;
}

ColumnHit TLazyTreeColumns::ColumnAndBoundsAt(TPoint point, bool relative) const {
    if (point.X < 0 || point.Y < 0 || point.Y > Tree().height()) return {};
    int start = Tree().ColumnsOrigin();
    if (relative && point.X >= FixedAreaWidth()) start -= Tree().EffectiveHorizontalOffset();
    for (const TLazyTreeColumn* column : VisibleColumns()) {
        const ColumnSpan bounds{start + column->left_, start + column->left_ + column->width_};
        if (point.X >= bounds.Left && point.X < bounds.Right) return {column->index_, bounds};
    }
    return {};
}

ColumnSpan TLazyTreeColumns::ColumnBounds(TColumnIndex index) const {
    if (!ColumnIndexValid(index)) return {0, Tree().ClientWidth()};
    const int left = items_[index]->ScrolledLeft() + Tree().ColumnsOrigin();
    return {left, left + items_[index]->width_};
}

int TLazyTreeColumns::FixedAreaWidth() const {
    int64_t width = 0;
    for (const auto& column : items_) {
        if (column->options_.HasAll({coVisible, coFixed})) width += column->width_;
    }
    return std::min<int64_t>(width, kFarthestEdge);
}

int TLazyTreeColumns::TotalColumnsWidth() const {
    const TColumnIndex last = LastVisibleColumn();
    return last < 0 ? 0 : items_[last]->left_ + items_[last]->width_;
}

int TLazyTreeColumns::AverageColumnWidth() const {
    const auto count =
        std::ranges::count_if(items_, [](const auto& c) { return c->Has(coVisible) && !c->Has(coFixed); });
    return count == 0 ? Tree().Indent() : Round(double(TotalColumnsWidth() - FixedAreaWidth()) / count);
}

void TLazyTreeColumns::FitAutoSizeColumn(bool force) {
    if (items_.empty()) return;
    TLazyTreeColumn& fitted =
        *items_[ColumnIndexValid(header_.AutoSizeIndex()) ? header_.AutoSizeIndex() : Count() - 1];
    int64_t room = Tree().HandleAllocated() ? Tree().ClientWidth() : Tree().width();
    for (const TLazyTreeColumn* column : VisibleColumns()) {
        if (column != &fitted) room -= column->width_;
    }
    const int width = std::clamp<int64_t>(room, fitted.min_width_, fitted.max_width_);
    if (width == fitted.width_ && !force) return;
    ApplyWidth(fitted, width);
    Tree().DoColumnResize(fitted.index_);
}

void TLazyTreeColumns::ResizeColumnAnimated(TColumnIndex index, int new_width) {
    constexpr int kSteps = 32;
    if (!ColumnIndexValid(index)) return;
    TLazyTreeColumn& column = *items_[index];
    const int old_width = column.width_;
    new_width = std::clamp(new_width, column.min_width_, column.max_width_);
    const int step = (new_width - old_width) / kSteps;
    if (step != 0 && Tree().isVisible() && !header_.Has(hoDisableAnimatedResize) &&
        !column.Has(coDisableAnimatedResize)) {
        // The steps are only shown: the application hears of one change.
        ScopeExit restore([&] { ApplyWidth(column, old_width); });
        for (int i = 1; i < kSteps; ++i) {
            ApplyWidth(column, old_width + i * step);
            Tree().repaint();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Tree().update();
    }
    column.SetWidth(new_width);
}

void TLazyTreeColumns::SpreadOverSprings(int difference) {
    const auto is_spring = [](const auto& column) { return column->options_.HasAll({coVisible, coAutoSpring}); };
    const auto springs = std::ranges::count_if(items_, is_spring);
    if (springs == 0) return;
    const float share = static_cast<float>(std::abs(difference)) / springs;
    for (int index = 0; index < Count(); ++index) {
        if (!is_spring(items_[index])) continue;
        TLazyTreeColumn& column = *items_[index];
        column.spring_rest_ += share;
        const int pixels = Trunc(column.spring_rest_);
        column.spring_rest_ -= pixels;
        column.SetWidth(column.width_ + (difference < 0 ? -pixels : pixels));
    }
}

bool TLazyTreeColumns::DividerResizeAllowed(TPoint point, TColumnIndex index) const {
    bool allowed = ColumnIndexValid(index) && items_[index]->options_.HasAll({coResizable, coVisible});
    Tree().DoCanSplitterResizeColumn(point, index, allowed);
    return allowed;
}

TColumnIndex TLazyTreeColumns::ColumnUnderMouse(TPoint point) const {
    return std::max(ColumnAtPoint(header_.ClientToHeader(point)), kNoColumn);
}

void TLazyTreeColumns::MoveMark(TColumnIndex& mark, TColumnIndex index) {
    header_.InvalidateButton(std::exchange(mark, index));
    header_.InvalidateButton(index);
}

bool TLazyTreeColumns::UpdateHoverColumn(TPoint point) {
    const TColumnIndex index = ColumnUnderMouse(point);
    if (index == Mouse.Hover) return false;
    MoveMark(Mouse.Hover, index);
    return true;
}

void TLazyTreeColumns::UpdateDownColumn(TPoint point) {
    const TColumnIndex index = ColumnUnderMouse(point);
    if (index >= 0 && items_[index]->options_.HasAll({coAllowClick, coEnabled})) MoveMark(Mouse.Down, index);
}

void TLazyTreeColumns::HandleColumnClick(TPoint point, TMouseButton button, bool double_click, bool force) {
    const TColumnIndex index = ColumnUnderMouse(point);
    const bool clicked = index >= 0 && items_[index]->Has(coAllowClick) && (force || index == Mouse.Down);
    Mouse.Click = clicked ? index : kNoColumn;
    if (!clicked) return;
    TShiftState shift = CurrentShiftState();
    shift.Set(ssDouble, double_click);
    Tree().DoHeaderClick(index, button, shift, header_.ClientToHeader(point));
    header_.InvalidateButton(index);
}

void TLazyTreeColumns::DrawHeaderRow(TCanvas& canvas, const TRect& rect, int offset) {
    HeaderPainter(header_).Paint(canvas, rect, offset);
}

}  // namespace reelpost::tree
