#pragma once

#include <optional>

#include "platform/gui/custom_control.h"
#include "tree/view/view_types.h"

namespace reelpost::tree {

/// A tree's scroll offsets, and the scroll bars and the client area that show them.
class Scroller {
public:
    explicit Scroller(TBaseLazyTree& tree) : tree_(tree) {}

    /// Zero or negative. Right-to-left, a horizontal offset of zero shows the content's right end.
    TPoint Offsets() const { return offsets_; }
    /// How much of the content lies left of the client area.
    int EffectiveHorizontalOffset() const;
    int RangeX() const;
    int RangeY() const;

    bool SetOffsets(TPoint value, TTreeScrollUpdateOptions options, const std::optional<TRect>& clip);
    void RefreshBar(TScrollBarKind kind);
    void RefreshBothBars(bool repaint);
    void ShowBar(TScrollBarKind kind, bool show);
    bool HasBar(TScrollBarKind kind) const;
    void HandleBar(TScrollBarKind kind, TScrollCode code, int position);

    bool ScrollNodeIntoView(PLazyNode node, bool center, bool horizontally);
    bool ScrollColumnIntoView(TColumnIndex column, bool center);
    void MakeTopNode(PLazyNode node);

private:
    int Range(TScrollBarKind kind) const { return kind == sbHorizontal ? RangeX() : RangeY(); }
    int Page(TScrollBarKind kind) const;
    bool NeedsBar(TScrollBarKind kind) const;
    int HorizontalOffsetFor(int effective_offset) const;
    int OffsetAfter(TScrollBarKind kind, TScrollCode code, int position) const;
    bool PostponeWhilePainting();
    void MeasureContentWidth();
    void MoveContent(const std::optional<TRect>& clip);
    void MoveChildren(TPoint delta, int from_x);
    void UpdateFrame(TPoint delta, TTreeScrollUpdateOptions options);
    void ExpandAncestors(PLazyNode node);

    TBaseLazyTree& tree_;
    TPoint offsets_;
    /// The width of the widest row in view, for a tree without columns.
    int content_width_ = 0;
    /// Where the content's corner lay in the client area when the pixels and child widgets were last moved.
    TPoint shown_origin_;
    bool refresh_posted_ = false;
};

}  // namespace reelpost::tree
