#include "tree/lazy_draw_tree.h"

namespace reelpost::tree {

TPoint TCustomLazyDrawTree::GetCellContentMargin(PLazyNode node, TColumnIndex column, TTreeContentMarginKind kind,
                                                 TCanvas* canvas) {
    TPoint margin;
    if (OnQueryContentMargin) OnQueryContentMargin(*this, canvas ? *canvas : Canvas(), node, column, kind, margin);
    return margin;
}

int TCustomLazyDrawTree::MeasureNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) {
    int width = 2 * TextMargin();
    if (OnQueryNodeWidth) OnQueryNodeWidth(*this, canvas ? *canvas : Canvas(), node, column, width);
    return width;
}

TRect TCustomLazyDrawTree::DoGetNodeHintRect(PLazyNode node, TColumnIndex column) {
    TRect rect;
    if (OnQueryHintRect) OnQueryHintRect(*this, node, column, rect);
    return rect;
}

void TCustomLazyDrawTree::PaintNodeContent(TTreePaintRecord& record) {
    if (OnDrawCellContent) OnDrawCellContent(*this, record);
}

}  // namespace reelpost::tree
