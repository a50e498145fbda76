#pragma once

#include <QPointer>

#include "platform/graphics/bitmap.h"
#include "platform/gui/hint_window.h"
#include "tree/view/view_types.h"

namespace reelpost::tree {

/// What a hint is about. The tree fills in the first half, and the window the rest.
struct TTreeHintData {
    TBaseLazyTree* Tree = nullptr;
    PLazyNode Node = nullptr;
    TColumnIndex Column = kNoColumn;
    /// The size that a draw tree asks for.
    TRect HintRect;
    /// The part of the client area that the hint belongs to.
    TRect CursorRect;
    /// Shown in place of the node's text, unless it is empty.
    std::u16string DefaultHint;

    std::u16string HintText;
    TBiDiMode BidiMode = bdLeftToRight;
    TAlignment Alignment = taLeftJustify;
    TTreeTooltipLineBreakStyle LineBreakStyle = hlbDefault;
};

/// Shows a column's or a node's hint, or lays a cell's whole text over the cell. It can fade or slide in.
class TLazyTreeHintWindow : public THintWindow {
public:
    explicit TLazyTreeHintWindow(TTreeHintData data) : data_(std::move(data)) {}

    const TTreeHintData& Data() const { return data_; }
    TRect CalcHintRect(int max_width, const std::u16string& hint) override;
    void ActivateHint(const TRect& screen_rect, const std::u16string& hint) override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    static constexpr int kFadeSteps = 255;

    bool IsTooltip() const;
    void FetchText();
    TRect TooltipRect(const TCanvas& canvas);
    TRect WrappedTextRect(const TCanvas& canvas) const;
    void Render(TSize size);
    void Animate(bool fades);
    void Uncover(int rows);

    TTreeHintData data_;
    TFont font_;
    /// Made once, so that repainting needs neither the tree nor the node.
    TBitmap picture_;
    /// How much of the picture has yet to slide into the window.
    int hidden_rows_ = 0;
};

}  // namespace reelpost::tree
