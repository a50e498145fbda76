#pragma once

#include "tree/input/input_part.h"
#include "tree/input/tree_hint_window.h"

namespace reelpost::tree {

/// Decides which hint the point under the mouse has, and where it goes.
class HintController : public InputPart {
public:
    HintController(TreeInput& input, TBaseLazyTree& tree);

    /// Answers whether there is one.
    bool Describe(THintInfo& info);
    /// Tooltips stand in for text that was cut off, so they come without the usual pause.
    void MouseMoved(TShiftState shift, TPoint point);
    THintAnimationType AnimationType() const;
    void ForgetNode(PLazyNode node);

private:
    bool MayShow(const TTreeHitInfo& hit) const;
    bool DescribeColumn(THintInfo& info);
    bool DescribeNode(THintInfo& info, const TTreeHitInfo& hit);
    /// Empty when the cell shows all of its text, or the mouse is not on it.
    TRect ClippedTextRect(const TTreeHitInfo& hit, ColumnSpan cell, TPoint point) const;

    TTreeHintData data_;
    std::unique_ptr<QObject> header_watcher_;
};

}  // namespace reelpost::tree
