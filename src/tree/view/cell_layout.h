#pragma once

#include "tree/view/view_types.h"

namespace reelpost::tree {

/// The one rule by which cells are laid out, for painting and hit testing alike. From its leading edge a cell holds
/// the indentation, the margin, the check image, the state image, the normal image and then the content; only the
/// main column has the first and the check image.
class CellLayout {
public:
    explicit CellLayout(TBaseLazyTree& tree) : tree_(tree) {}

    /// Where each part of a cell ends, counted from the leading edge. The content starts at `image`.
    struct Bands {
        int indent = 0;
        int check = 0;
        int state = 0;
        int image = 0;
    };
    Bands BandsOf(PLazyNode node, TColumnIndex column) const;

    /// The way that a column's cells read, or the tree's for anything but a column, and their mirrored alignment.
    struct Flow {
        TBiDiMode bidi_mode;
        TAlignment alignment;
    };
    Flow FlowOf(TColumnIndex column) const;

    /// The y of the centre line of a row's images and lines, and of the top of its expand button.
    struct VerticalAlignment {
        int center;
        int button_top;
    };
    VerticalAlignment ComputeVerticalAlignment(PLazyNode node) const;

    /// Fills in the content rectangle and the image slots for the record's cell, which is indented by `levels`.
    void LayOutCell(TTreePaintRecord& record, int levels, int center) const;

    /// `area` narrowed to `width` on the side that `alignment` names; a wider content sticks out.
    static TRect Aligned(TRect area, int width, TAlignment alignment);

    TRect GetCellRect(PLazyNode node, TColumnIndex column, bool text_only, bool unclipped, bool with_margin) const;
    TPoint GetCellContentMargin(PLazyNode node, TColumnIndex column, TTreeContentMarginKind kind,
                                TCanvas& canvas) const;
    int VisibleContentRightEdge() const;
    int MaxColumnWidth(TColumnIndex column, bool only_nodes_in_view) const;

    void HitTestAt(TPoint point, TTreeHitInfo& hit, bool relative) const;
    /// `x` counts from the cell's left edge; `alignment` is not mirrored yet.
    void HitTestCell(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width, TBiDiMode bidi_mode) const;

private:
    bool IsMain(TColumnIndex column) const;
    bool ShowsChecks() const;
    int IndentWidth(PLazyNode node) const;
    int CheckWidth(PLazyNode node) const;
    int NodeTop(PLazyNode node) const;
    TRect ContentRectIn(TRect cell, PLazyNode node, TColumnIndex column, bool unclipped, bool with_margin) const;
    void SpanEmptyCells(PLazyNode node, TColumnIndex& column, int& left, int& right) const;
    static void PlaceImage(TTreePaintRecord& record, TTreeImageSlot& slot, int center);
    void ShiftByIndent(TTreePaintRecord& record, int levels) const;

    TBaseLazyTree& tree_;
};

}  // namespace reelpost::tree
