#include "tree/input/mouse_input.h"

#include <QApplication>
#include <QMenu>

#include "platform/graphics/qt_bridge.h"
#include "tree/input/tree_input.h"
#include "tree/model/node_relations.h"

namespace reelpost::tree {

namespace {

// By `TMouseButton`.
constexpr TLazyTreeState kDownStates[] = {tsLeftButtonDown, tsRightButtonDown, tsMiddleButtonDown};
constexpr TLazyTreeState kDoubleClickStates[] = {tsLeftDblClick, tsRightDblClick, tsMiddleDblClick};

}  // namespace

bool MouseInput::Selects(TMouseButton button) const {
    return button == mbLeft || HasOption(button == mbRight ? toRightClickSelect : toMiddleClickSelect);
}

bool MouseInput::DraggedTo(TPoint point) const {
    const TPoint way = point - LastClickPosition;
    return std::max(std::abs(way.X), std::abs(way.Y)) >= QApplication::startDragDistance();
}

void MouseInput::ButtonDown(const TMouseMessage& message) {
    if (message.Shift.Has(ssDouble) && !InAny(kPanningStates)) return DoubleClick(message);
    Enter({kDownStates[message.Button]});
    if (message.Button != mbLeft && HeaderBusy()) return;
    if (message.Button == mbLeft) clicked_ = true;
    tree_.Fire(tree_.OnMouseDown, message.Button, message.Shift, message.Position);
    if (message.Button == mbMiddle) {
        if (HasOption(toWheelPanning) && !InAny(kPanningStates) && (ContentIsWider() || ContentIsTaller())) {
            LastClickPosition = message.Position;
            return tree_.BeginWheelPanning(message.Position);
        }
        tree_.EndWheelPanning();
    }
    if (!Selects(message.Button)) return tree_.EndWheelPanning();
    tree_.MouseDownAt(message, tree_.HitTestAt(message.Position));
}

void MouseInput::DoubleClick(const TMouseMessage& message) {
    const TLazyTreeState state = kDoubleClickStates[message.Button];
    Enter({state});
    const ScopeExit done([&] { Leave({state}); });
    if (message.Button == mbLeft) tree_.Fire(tree_.OnDblClick);
    tree_.Fire(tree_.OnMouseDown, message.Button, message.Shift, message.Position);
    if (Selects(message.Button)) tree_.MouseDoubleClickAt(message, tree_.HitTestAt(message.Position));
}

void MouseInput::ButtonUp(const TMouseMessage& message) {
    Leave({kDownStates[message.Button]});
    switch (message.Button) {
        case mbLeft: return LeftUp(message);
        case mbMiddle: return MiddleUp(message);
        case mbRight: return RightUp(message);
    }
}

void MouseInput::ReportUp(const TMouseMessage& message) {
    tree_.Fire(tree_.OnMouseUp, message.Button, message.Shift, message.Position);
}

void MouseInput::LeftUp(const TMouseMessage& message) {
    const bool click = std::exchange(clicked_, false) && tree_.ClientRect().Contains(message.Position);
    tree_.MouseUpAt(message, tree_.HitTestAt(message.Position));
    if (click) tree_.Fire(tree_.OnClick);
    ReportUp(message);
}

void MouseInput::MiddleUp(const TMouseMessage& message) {
    // Released where it was pressed, the button leaves the tree scrolling until the next click.
    if (InState(tsWheelScrolling)) return Leave({tsWheelPanning});
    if (InState(tsWheelPanning)) return tree_.EndWheelPanning();
    if (HeaderBusy()) return;
    ReportUp(message);
    if (Selects(mbMiddle)) tree_.MouseUpAt(message, tree_.HitTestAt(message.Position));
}

void MouseInput::RightUp(const TMouseMessage& message) {
    Leave({tsPopupMenuShown});
    if (HeaderBusy()) return;
    CancelHint();
    if (tree_.PopupMenu() != nullptr) input_.band.Drop();
    ReportUp(message);
    TTreeHitInfo hit = tree_.HitTestAt(message.Position);
    const NodeWatch node = Watch(hit.HitNode);
    if (Selects(mbRight)) tree_.MouseUpAt(message, hit);
    if (tree_.PopupMenu() == nullptr) tree_.ShowNodePopupMenu(node.Get(), hit.HitColumn, message.Position);
    ShowContextMenu(message.Position);
}

void MouseInput::Move(TShiftState shift, TPoint point) {
    if (InState(tsDrawSelPending)) return input_.band.Stretch(point);
    if (tree_.States().HasAll(kPanningStates) && DraggedTo(point)) Leave({tsWheelScrolling});
    if (tree_.AutoScrollAllowed()) tree_.CheckAutoScroll(point);
    if (InAny(kPanningStates)) tree_.UpdatePanningCursor(point);
    if (InState(tsDrawSelecting)) {
        if (!InState(tsScrolling)) input_.band.Stretch(point);
        return;
    }
    tree_.UpdateHotNode(point);
    if (!InAny(kPanningStates)) UpdateCursor();
    tree_.Fire(tree_.OnMouseMove, shift, point);
    input_.hints.MouseMoved(shift, point);
}

void MouseInput::UpdateHotNode(TPoint point) {
    const TTreeHitInfo hit = tree_.HitTestAt(point);
    const bool hot = hit.HitParts.HasAny({hpOnLabel, hpOnCheckBox}) || HasOption(toFullRowSelect);
    ChangeHotNode(hot ? hit.HitNode : nullptr, HasOption(toHotTrack) || HasOption(toCheckSupport));
}

void MouseInput::ChangeHotNode(PLazyNode node, bool repaint) {
    PLazyNode& hot = tree_.interaction_.HotNode;
    if (node == hot) return;
    const NodeWatch next = Watch(node);
    tree_.DoHotChange(hot, node);
    if (repaint) tree_.RepaintNode(hot);
    hot = next.Get();
    if (repaint) tree_.RepaintNode(hot);
}

void MouseInput::UpdateCursor() {
    const bool hot = HasOption(toHotTrack) && tree_.interaction_.HotNode != nullptr && tree_.HotCursor;
    QCursor cursor = hot ? *tree_.HotCursor : tree_.cursor();
    tree_.DoGetCursor(cursor);
    if (cursor != tree_.viewport()->cursor()) tree_.SetCursor(cursor);
}

void MouseInput::LeaveClient() {
    Leave({tsHint});
    if (!InAny(kPanningStates)) input_.scroller.Stop();
    ChangeHotNode(nullptr, /*repaint=*/true);
}

QMenu* MouseInput::AskForMenu(PLazyNode node, TColumnIndex column, TPoint point) {
    QMenu* menu = nullptr;
    bool ask_parent = true;
    if (node == nullptr) tree_.Fire(tree_.OnGetPopupMenu, nullptr, kNoColumn, point, ask_parent, menu);
    while (IsRow(node) && ask_parent && menu == nullptr) {
        const NodeWatch parent = Watch(node->Parent);
        tree_.Fire(tree_.OnGetPopupMenu, node, column, point, ask_parent, menu);
        node = parent.Get();
    }
    return menu;
}

QMenu* MouseInput::ShowNodeMenu(PLazyNode node, TColumnIndex column, TPoint point) {
    QMenu* menu = tree_.DoGetPopupMenu(node, column, point);
    if (menu == nullptr) return nullptr;
    Enter({tsPopupMenuShown});
    tree_.KillTimer(kEditTimer);
    PopUp(*menu, point);
    return menu;
}

void MouseInput::ShowContextMenu(TPoint point) {
    Leave({tsClearPending, tsEditPending, tsOLEDragPending, tsLocalDragPending});
    tree_.KillTimer(kEditTimer);
    if (!InState(tsPopupMenuShown) && tree_.PopupMenu() != nullptr) PopUp(*tree_.PopupMenu(), point);
}

void MouseInput::PopUp(QMenu& menu, TPoint point) {
    menu.setProperty(TBaseLazyTree::kPopupComponent, QVariant::fromValue<QObject*>(&tree_));
    menu.popup(ToQPoint(tree_.ClientToScreen(point)));
}

void MouseInput::CancelMode() {
    for (TreeTimer timer : {kExpandTimer, kEditTimer}) tree_.KillTimer(timer);
    input_.scroller.Stop();
    input_.search.End();
    input_.check.Cancel();
    input_.band.Drop();
    Leave({tsClearPending, tsEditPending, tsOLEDragPending, tsLocalDragPending});
}

void MouseInput::FocusChanged(bool focused) {
    if (!focused) {
        if (InState(tsHint)) CancelHint();
        tree_.EndWheelPanning();
        CancelMode();
        Leave({tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown});
    }
    tree_.Invalidate();
}

void MouseInput::ForgetNode(PLazyNode node) {
    if (tree_.interaction_.HotNode == node) tree_.interaction_.HotNode = nullptr;
}

}  // namespace reelpost::tree
