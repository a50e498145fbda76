#pragma once

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

/// A tree whose cells the application measures and draws.
class TCustomLazyDrawTree : public TBaseLazyTree {
public:
    using TBaseLazyTree::TBaseLazyTree;

    TPoint GetCellContentMargin(PLazyNode node, TColumnIndex column, TTreeContentMarginKind kind,
                                TCanvas* canvas) override;
    int MeasureNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) override;
    /// The size of a node's hint; an empty rectangle shows none.
    virtual TRect DoGetNodeHintRect(PLazyNode node, TColumnIndex column);

    TreeEvent<const TTreePaintRecord&> OnDrawCellContent;
    TreeEvent<TCanvas&, PLazyNode, TColumnIndex, TTreeContentMarginKind, TPoint& /*margin*/> OnQueryContentMargin;
    /// The width starts as that of the two text margins.
    TreeEvent<TCanvas&, PLazyNode, TColumnIndex, int& /*width*/> OnQueryNodeWidth;
    TreeEvent<PLazyNode, TColumnIndex, TRect&> OnQueryHintRect;
    TreeEvent<TCanvas&, PLazyNode, const TRect&, TColumnIndex> OnDrawHintContent;

protected:
    void PaintNodeContent(TTreePaintRecord& record) override;
};

}  // namespace reelpost::tree
