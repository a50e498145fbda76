#pragma once

#include <memory>
#include <vector>

#include "platform/gui/input.h"
#include "tree/header/column.h"

namespace reelpost::inline platform {
class TReader;
class TWriter;
}

namespace reelpost::tree {

class TTreeHeader;

using TIndexArray = std::vector<TColumnIndex>;
using TColumnsArray = std::vector<TLazyTreeColumn*>;

/// A column's left and right edge.
struct ColumnSpan {
    int Left = 0;
    int Right = 0;

    int Width() const { return Right - Left; }
    bool operator==(const ColumnSpan&) const = default;
};

struct ColumnHit {
    TColumnIndex Column = kInvalidColumn;
    ColumnSpan Bounds;
};

/// The columns that the mouse is busy with in the header.
struct ColumnMouseState {
    TColumnIndex Hover = kNoColumn;
    TColumnIndex Down = kNoColumn;
    /// The column whose divider is held.
    TColumnIndex Track = kNoColumn;
    TColumnIndex Click = kNoColumn;
    TColumnIndex Drag = kNoColumn;
    TColumnIndex DropTarget = kNoColumn;
    bool DropBefore = false;
};

/// A header's columns, in two orders: by index, and by position on the screen.
/// Walks and hit tests answer `kInvalidColumn` when they find nothing.
class TLazyTreeColumns : public TPersistent {
public:
    explicit TLazyTreeColumns(TTreeHeader& header) : header_(header) {}
    TLazyTreeColumns(const TLazyTreeColumns&) = delete;

    TTreeHeader& Header() const { return header_; }

    int Count() const { return items_.size(); }
    bool ColumnIndexValid(TColumnIndex index) const { return index >= 0 && index < Count(); }
    /// Throws `EListError` for an index that is not valid.
    TLazyTreeColumn& operator[](TColumnIndex index) const;

    /// Appends a column of the tree's `ColumnClass`.
    virtual TLazyTreeColumn& Add();
    void Delete(TColumnIndex index);
    virtual void Clear();
    void Assign(const TPersistent& source) override;
    bool SameColumns(const TLazyTreeColumns& other) const;

    /// Between the two, changes are only recorded. They nest.
    void BeginUpdate() { ++update_count_; }
    void EndUpdate();
    bool IsUpdating() const { return update_count_ > 0; }

    /// `kNoColumn` beyond the last position.
    virtual TColumnIndex ColumnAtPosition(TColumnPosition position) const;
    TColumnIndex ColumnAfter(TColumnIndex index) const { return Neighbour(index, 1, {}); }
    TColumnIndex ColumnBefore(TColumnIndex index) const { return Neighbour(index, -1, {}); }
    TColumnIndex VisibleColumnAfter(TColumnIndex index, bool only_focusable = false) const;
    TColumnIndex VisibleColumnBefore(TColumnIndex index, bool only_focusable = false) const;
    TColumnIndex FirstVisibleColumn(bool only_focusable = false) const;
    TColumnIndex LastVisibleColumn(bool only_focusable = false) const;
    TColumnsArray VisibleColumns() const;
    /// Puts the columns in the order of their indexes, or in the reverse.
    void ResetPositionOrder(bool right_to_left);
    /// Orders the columns by the positions that they were given while the tree was loading.
    void RebuildPositionArray();

    /// `point.Y` counts from the header's top. `relative` says that `point.X` is scrolled, as client coordinates are.
    virtual TColumnIndex ColumnAtPoint(TPoint point, bool relative = true) const;
    ColumnHit ColumnAndBoundsAt(TPoint point, bool relative = true) const;
    /// In client coordinates; the whole client width for anything but a column.
    ColumnSpan ColumnBounds(TColumnIndex index) const;
    int FixedAreaWidth() const;
    int TotalColumnsWidth() const;
    /// Of the columns that scroll; the tree's indent when there are none.
    int AverageColumnWidth() const;

    /// Gives the header's auto-size column the width that the others leave.
    void FitAutoSizeColumn(bool force = false);
    void ResizeColumnAnimated(TColumnIndex index, int new_width);
    /// Spreads a change of the header's width over the columns with `coAutoSpring`.
    void SpreadOverSprings(int difference);
    /// Lets the columns that follow the tree's colour and reading direction take them again.
    void FollowTree();

    // The mouse in the header; points are in client coordinates.
    ColumnMouseState Mouse;
    bool DividerResizeAllowed(TPoint point, TColumnIndex index) const;
    /// Answers whether the hovered column changed.
    bool UpdateHoverColumn(TPoint point);
    void UpdateDownColumn(TPoint point);
    /// Without `force`, only the column that was pressed can be clicked.
    virtual void HandleColumnClick(TPoint point, TMouseButton button, bool double_click, bool force);

    /// Paints the part `rect` of the header, with the columns that scroll moved by `offset`.
    virtual void DrawHeaderRow(TCanvas& canvas, const TRect& rect, int offset);

    /// The columns' part of the header's binary stream, and their entry in a form stream.
    void WriteRecord(TStream& stream) const;
    void ReadRecord(TStream& stream, int version);
    void WriteCollection(TWriter& writer);
    void ReadCollection(TReader& reader);

protected:
    /// One column changed, or with null any number of them.
    virtual void Update(TLazyTreeColumn* column);

private:
    friend class TLazyTreeColumn;
    friend class TTreeHeader;

    TBaseLazyTree& Tree() const;
    void Changed(TLazyTreeColumn* column);
    void UpdateColumnLefts(bool force = false);
    void SetOrder(TIndexArray order);
    void MoveIndex(TLazyTreeColumn& column, TColumnIndex index);
    void MovePosition(TLazyTreeColumn& column, TColumnPosition position);
    void ApplyWidth(TLazyTreeColumn& column, int width);
    void Renumber();
    TColumnIndex Neighbour(TColumnIndex index, int step, TTreeColumnOptions wanted) const;
    TColumnIndex Search(int position, int step, TTreeColumnOptions wanted) const;
    TColumnIndex ColumnUnderMouse(TPoint point) const;
    void MoveMark(TColumnIndex& mark, TColumnIndex index);

    TTreeHeader& header_;
    std::vector<std::unique_ptr<TLazyTreeColumn>> items_;
    /// The index of the column at each position: always a permutation.
    TIndexArray order_;
    int update_count_ = 0;
    bool positions_pending_ = false;
};

/// What a reference to the column `index` becomes when the column `removed` goes.
constexpr TColumnIndex IndexAfterRemoval(TColumnIndex index, TColumnIndex removed) {
    return index == removed ? kNoColumn : index - (index > removed);
}

}  // namespace reelpost::tree
