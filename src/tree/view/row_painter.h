#pragma once

#include "tree/view/view_types.h"

namespace reelpost::tree {

/// Paints a window of a tree's content onto a canvas, once. Each row is composed in a bitmap and then copied.
class RowPainter {
public:
    /// `window` is in tree coordinates; its top left corner is painted at `target_corner`.
    RowPainter(TBaseLazyTree& tree, TCanvas& target, const TRect& window, TPoint target_corner, TTreePaintPasses passes,
               TPixelFormat format);

    void Paint();

private:
    int PaintRows();
    TTreePaintRecord StartStrip(int top, int height);
    void FinishStrip(int top, int height);
    void PaintRow(PLazyNode node, int top, const TLineImage& lines);
    void EraseRowBackground(const TTreePaintRecord& row, int top);
    void PaintPicture(const TRect& rect, int top);
    void PaintBelowRows(int top);
    void PaintEmptyColumns(const TTreePaintRecord& strip);

    TBaseLazyTree& tree_;
    TCanvas& target_;
    const TRect window_;
    /// From tree coordinates to the target's.
    const TPoint shift_;
    TTreePaintPasses passes_;
    const TPixelFormat format_;
    const TFont font_;
    const bool use_background_;
    TRect rubber_band_;
    TBitmap strip_;
    int strip_height_ = 0;
};

}  // namespace reelpost::tree
