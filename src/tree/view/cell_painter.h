#pragma once

#include "tree/view/cell_layout.h"

namespace reelpost::tree {

/// Paints the cells of one row, each from its grid lines up to its content.
class CellPainter {
public:
    /// `row` has the canvas, the node, the row's passes and, as its cell, the whole row.
    CellPainter(TBaseLazyTree& tree, const TTreePaintRecord& row, const TLineImage& lines);

    /// Paints the cells that reach in between `left` and `right`.
    void Paint(int left, int right);

private:
    void StartCell(TColumnIndex column);
    bool IsMainColumn() const;
    bool IsBeingEdited() const;
    void PaintCell();
    void PaintHorizontalGridLine();
    void PaintVerticalGridLine();
    void PaintCellSelection();
    bool ChooseSelectionColors();
    void PaintStructure();

    TBaseLazyTree& tree_;
    const CellLayout layout_;
    const TTreePaintRecord row_;
    const TLineImage& lines_;
    const CellLayout::VerticalAlignment vertical_;
    TCanvas& canvas_;
    TTreePaintRecord cell_;
};

/// Gives the canvas's brush and pen the colours of the selection, as the tree has or lacks the focus.
void UseSelectionColors(const TBaseLazyTree& tree, TCanvas& canvas);

/// Whether the column at `position` ends in a vertical grid line.
bool HasVerticalGridLine(const TBaseLazyTree& tree, uint32_t position);

}  // namespace reelpost::tree
