#pragma once

#include "tree/lazy_string_tree.h"

namespace reelpost::tree {

/// Paints the texts of one cell of a string tree.
class CellTextPainter {
public:
    CellTextPainter(TCustomLazyStringTree& tree, TTreePaintRecord& cell)
        : tree_(tree), cell_(cell), canvas_(*cell.Canvas) {}

    void Paint();

private:
    void PaintCellText(const std::u16string& text);
    void PaintSingleLine(const std::u16string& text, const TRect& rect, TTextFlags flags, bool own_font);
    void PaintCellStaticText(const std::u16string& text);
    void PrepareTextFont();
    bool LetApplicationStyle(TStringTreeTextType type);
    bool IsHighlighted() const;

    TCustomLazyStringTree& tree_;
    TTreePaintRecord& cell_;
    TCanvas& canvas_;
};

}  // namespace reelpost::tree
