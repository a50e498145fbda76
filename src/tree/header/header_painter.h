#pragma once

#include "tree/header/header.h"

namespace reelpost::tree {

/// Paints a header row once: in one of its styles, through the widget style, or through the application's events.
class HeaderPainter {
public:
    explicit HeaderPainter(TTreeHeader& header);

    /// `offset` moves the columns that scroll.
    void Paint(TCanvas& target, const TRect& rect, int offset);

private:
    void PaintBackground(TCanvas& canvas, const TRect& rect);
    void PaintColumn(TCanvas& canvas, TLazyTreeColumn& column, const TRect& button);
    THeaderPaintInfo Describe(TCanvas& canvas, TLazyTreeColumn& column, const TRect& button) const;
    THeaderPaintElements TakenByApplication(THeaderPaintInfo& info);
    void LetApplicationPaint(THeaderPaintInfo& info, THeaderPaintElements elements);
    void PaintFace(THeaderPaintInfo& info);
    void LayOut(THeaderPaintInfo& info) const;
    void PaintImage(const THeaderPaintInfo& info);
    void DrawHeaderText(const THeaderPaintInfo& info);
    void PaintSortGlyph(const THeaderPaintInfo& info);
    void PaintDropMark(const THeaderPaintInfo& info);

    TTreeHeader& header_;
    TBaseLazyTree& tree_;
    const bool themed_;
    const bool advanced_owner_draw_;
    const bool plain_owner_draw_;
};

}  // namespace reelpost::tree
