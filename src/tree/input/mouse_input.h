#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// Sorts the mouse's events by button, and looks after the hot node, the cursor and the context menus.
class MouseInput : public InputPart {
public:
    using InputPart::InputPart;

    void ButtonDown(const TMouseMessage& message);
    void ButtonUp(const TMouseMessage& message);
    void Move(TShiftState shift, TPoint point);
    void LeaveClient();
    void UpdateHotNode(TPoint point);

    QMenu* AskForMenu(PLazyNode node, TColumnIndex column, TPoint point);
    QMenu* ShowNodeMenu(PLazyNode node, TColumnIndex column, TPoint point);
    /// The tree's own menu, unless a node's has just been shown.
    void ShowContextMenu(TPoint point);

    /// Drops whatever waits for a timer or for a button's release.
    void CancelMode();
    void FocusChanged(bool focused);
    void ForgetNode(PLazyNode node);

    /// Keeps the left button's release from counting as a click.
    void CancelClick() { clicked_ = false; }
    /// Whether the mouse has gone far enough from the last press to count as dragged.
    bool DraggedTo(TPoint point) const;
    TPoint LastClickPosition;

private:
    bool Selects(TMouseButton button) const;
    void DoubleClick(const TMouseMessage& message);
    void LeftUp(const TMouseMessage& message);
    void MiddleUp(const TMouseMessage& message);
    void RightUp(const TMouseMessage& message);
    void ReportUp(const TMouseMessage& message);
    void ChangeHotNode(PLazyNode node, bool repaint);
    void UpdateCursor();
    void PopUp(QMenu& menu, TPoint point);

    /// Whether the left button's release will be a click.
    bool clicked_ = false;
};

}  // namespace reelpost::tree
