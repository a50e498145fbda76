#pragma once

#include <QTimer>

#include "tree/header/header.h"
#include "tree/transfer/drag_image.h"

namespace reelpost::tree {

/// What the mouse does in a header: hovering, clicking, dragging dividers and dragging columns.
class HeaderMouse {
public:
    explicit HeaderMouse(TTreeHeader& header);

    bool Handle(const HeaderMessage& message);
    bool FindDividerAt(TPoint point);
    bool IsTracking() const { return state_ == State::kTracking; }

private:
    enum class State { kIdle, kTrackPending, kTracking, kDragPending, kDragging };

    void Hover(const HeaderMessage& message);
    void UpdateCursor(TPoint point);
    void CheckHover();
    void PressLeft(const HeaderMessage& message);
    void MoveCaptured(TPoint point);
    void StartDragOnceFarEnough(TPoint point);
    void ShowDragImage(TPoint point);
    void MoveDrag(TPoint point);
    void Drop(TPoint point);
    void ReleaseLeft(const HeaderMessage& message);
    bool ReleaseOther(const HeaderMessage& message);
    void DoubleClick(const HeaderMessage& message);
    bool Cancel();
    void StopScrolling();

    TBaseLazyTree& Tree() const { return header_.Tree(); }
    TLazyTreeColumns& Columns() const { return header_.Columns(); }
    ColumnMouseState& Marks() const { return Columns().Mouse; }

    TTreeHeader& header_;
    State state_ = State::kIdle;
    TPoint press_point_;
    /// The edge of the tracked column that stays where it is.
    int anchor_x_ = 0;
    bool inside_ = false;
    /// Releases the hot and pressed looks shortly after the mouse has left their button.
    QTimer hover_timer_;
    TTreeDragImage drag_image_;
};

}  // namespace reelpost::tree
