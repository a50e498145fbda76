#pragma once

#include "tree/view/view_types.h"

namespace reelpost::tree {

/// Draws what surrounds a node's content: lines, the expand button, images, the rubber band and the drop mark.
class Decorations {
public:
    static constexpr int kButtonSize = 9;

    explicit Decorations(TBaseLazyTree& tree) : tree_(tree) {}

    void BuildButtons();
    void BuildLinePattern();
    /// Catches up on a window that does not exist yet, or has moved to a screen of another scale.
    void PrepareForPainting();

    void DrawTreeLines(const TTreePaintRecord& record, int center, std::span<const TTreeLineType> lines) const;
    /// In the canvas's font colour.
    void FillWithLinePattern(TCanvas& canvas, const TRect& rect) const;
    void DrawExpandButton(TCanvas& canvas, PLazyNode node, TBiDiMode bidi_mode, TPoint offset, const TRect& cell) const;
    int CheckImageIndex(PLazyNode node) const;
    void DrawCheckImage(const TTreePaintRecord& record) const;
    void DrawNodeImage(TTreePaintRecord& record, TTreeImageSlotIndex index, bool with_overlay) const;
    void DrawSelectionRectangle(TCanvas& canvas, const TRect& selection) const;
    void PaintDropMark(TCanvas& canvas, const TRect& row) const;

private:
    TBitmap MakeButton(bool expanded) const;
    void DrawPlainButton(TCanvas& canvas, bool expanded) const;
    void DrawThemedButton(TCanvas& canvas, bool expanded) const;
    void DrawLineSegment(const TTreePaintRecord& record, int x, TTreeLineType type, int center, int height) const;
    ImageBlend BlendOf(PLazyNode node, const TTreeImageSlot& slot) const;

    TBaseLazyTree& tree_;
    TBitmap plus_;
    TBitmap minus_;
    BrushPattern line_pattern_{};
};

}  // namespace reelpost::tree
