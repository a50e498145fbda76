// The mouse, the keyboard, hints and editing.

#include <QContextMenuEvent>

#include "tree/base_lazy_tree.h"
#include "tree/input/tree_input.h"

namespace reelpost::tree {

namespace {

constexpr int kMissingEditLink = 2000;

}  // namespace

void TBaseLazyTree::MouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    input_->mouse.ButtonDown({button, shift, point});
}

void TBaseLazyTree::MouseUp(TMouseButton button, TShiftState shift, TPoint point) {
    input_->mouse.ButtonUp({button, shift, point});
}

void TBaseLazyTree::MouseMove(TShiftState shift, TPoint point) { input_->mouse.Move(shift, point); }
void TBaseLazyTree::MouseLeave() { input_->mouse.LeaveClient(); }
void TBaseLazyTree::FocusGained() { input_->mouse.FocusChanged(true); }

void TBaseLazyTree::FocusLost() {
    if (!IsDestroying()) input_->mouse.FocusChanged(false);
}

void TBaseLazyTree::CancelMode() { input_->mouse.CancelMode(); }

void TBaseLazyTree::MouseDownAt(const TMouseMessage& message, const TTreeHitInfo& hit) {
    input_->selector.Down(message, hit);
}

void TBaseLazyTree::MouseUpAt(const TMouseMessage& message, const TTreeHitInfo& hit) {
    input_->selector.Up(message, hit);
}

void TBaseLazyTree::MouseDoubleClickAt(const TMouseMessage& message, const TTreeHitInfo& hit) {
    input_->selector.DoubleClick(message, hit);
}

void TBaseLazyTree::UpdateHotNode(TPoint point) { input_->mouse.UpdateHotNode(point); }
bool TBaseLazyTree::UpdateSelectionRect(TPoint point) { return input_->band.Update(point); }
bool TBaseLazyTree::HandleRubberBand() { return input_->band.Apply(); }
void TBaseLazyTree::DoGetCursor(QCursor& cursor) { Fire(OnGetCursor, cursor); }
void TBaseLazyTree::DoHotChange(PLazyNode old_node, PLazyNode new_node) { Fire(OnHotChange, old_node, new_node); }
void TBaseLazyTree::DoColumnClick(TColumnIndex column, TShiftState shift) { Fire(OnColumnClick, column, shift); }
void TBaseLazyTree::DoColumnDblClick(TColumnIndex column, TShiftState shift) { Fire(OnColumnDblClick, column, shift); }

bool TBaseLazyTree::DoDragAllowed(PLazyNode node, TColumnIndex column) {
    bool allowed = false;
    Fire(OnDragAllowed, node, column, allowed);
    return allowed;
}

QMenu* TBaseLazyTree::DoGetPopupMenu(PLazyNode node, TColumnIndex column, TPoint point) {
    return input_->mouse.AskForMenu(node, column, point);
}

bool TBaseLazyTree::NodeHasPopupMenu(PLazyNode node, TColumnIndex column, TPoint point) {
    return PopupMenu() != nullptr || DoGetPopupMenu(node, column, point) != nullptr;
}

QMenu* TBaseLazyTree::ShowNodePopupMenu(PLazyNode node, TColumnIndex column, TPoint point) {
    return input_->mouse.ShowNodeMenu(node, column, point);
}

// The tree opens its menus by itself, once it has dealt with the button or the key.
void TBaseLazyTree::contextMenuEvent(QContextMenuEvent* event) {
    event->setAccepted(PopupMenu() != nullptr || OnGetPopupMenu);
}

bool TBaseLazyTree::KeyDown(const KeyStroke& stroke) { return input_->keys.KeyDown(stroke); }
bool TBaseLazyTree::KeyUp(const KeyStroke& stroke) { return input_->keys.KeyUp(stroke); }
bool TBaseLazyTree::KeyPress(char16_t character) { return input_->keys.KeyPress(character); }
bool TBaseLazyTree::DoKeyAction(KeyStroke& stroke) { return Ask(OnKeyAction, stroke); }
void TBaseLazyTree::IncrementalSearchKey(char16_t character) { input_->search.Type(character); }

void TBaseLazyTree::SetIncrementalSearch(TTreeIncrementalSearch search) {
    incremental_search_ = search;
    if (search == isNone) input_->search.End();
}

bool TBaseLazyTree::MouseWheel(TScrollBarKind kind, TShiftState shift, int delta, TPoint point) {
    EndWheelPanning();
    bool handled = false;
    Fire(OnMouseWheel, shift, delta, point, handled);
    if (!handled) input_->scroller.Wheel(kind, shift, delta / kWheelDelta);
    return true;
}

bool TBaseLazyTree::AutoScrollAllowed() { return input_->scroller.Allowed(); }
TAutoScrollDirections TBaseLazyTree::GetAutoScrollDirections(TPoint point) {
    return input_->scroller.DirectionsAt(point);
}
void TBaseLazyTree::CheckAutoScroll(TPoint point) { input_->scroller.Check(point); }
void TBaseLazyTree::AutoScrollStep() { input_->scroller.Step(); }
void TBaseLazyTree::BeginWheelPanning(TPoint point) { input_->panner.Begin(point); }
void TBaseLazyTree::EndWheelPanning() { input_->panner.End(); }
void TBaseLazyTree::UpdatePanningCursor(TPoint point) { input_->panner.UpdateCursor(point); }

void TBaseLazyTree::RunAnimation(int steps, int duration, const AnimationCallback& callback) {
    input_->animator.Run(steps, duration, callback);
}

void TBaseLazyTree::AnimateToggle(PLazyNode node, uint32_t height) { input_->animator.AnimateToggle(node, height); }

void TBaseLazyTree::SetAnimationDuration(uint32_t milliseconds) {
    animation_duration_ = milliseconds;
    SetOption(toAnimatedToggle, milliseconds > 0);
}

bool TBaseLazyTree::HintShow(THintInfo& info) { return input_->hints.Describe(info); }
THintAnimationType TBaseLazyTree::GetHintAnimationType() const { return input_->hints.AnimationType(); }
void TBaseLazyTree::DismissHint() { CancelHint(); }

std::unique_ptr<THintWindow> TBaseLazyTree::HintWindowClass(const TTreeHintData& data) {
    return std::make_unique<TLazyTreeHintWindow>(data);
}

bool TBaseLazyTree::EditCell(PLazyNode node, TColumnIndex column) { return input_->editor.EditCell(node, column); }

bool TBaseLazyTree::IsCellEditable(PLazyNode node, TColumnIndex column) {
    bool allowed = HasOption(toEditable) && isEnabled() && !HasOption(toReadOnly);
    DoEditing(node, column, allowed);
    return allowed;
}

void TBaseLazyTree::DoEditing(PLazyNode node, TColumnIndex column, bool& allowed) {
    Fire(OnEditing, node, column, allowed);
}

std::shared_ptr<ITreeEditLink> TBaseLazyTree::DoCreateEditor(PLazyNode node, TColumnIndex column) {
    std::shared_ptr<ITreeEditLink> link;
    if (!OnCreateEditor) return link;
    OnCreateEditor(*this, node, column, link);
    if (link == nullptr) RaiseTreeError(u"Edit link must not be nil.", kMissingEditLink);
    return link;
}

void TBaseLazyTree::BeginNodeEdit() { input_->editor.Begin(); }
bool TBaseLazyTree::EndNodeEdit() { return input_->editor.End(); }
bool TBaseLazyTree::CancelNodeEdit() { return input_->editor.Cancel(); }
void TBaseLazyTree::PositionEditor() { input_->editor.Position(); }
bool TBaseLazyTree::FinishEditing() { return !States().HasAny({tsEditing, tsEditPending}) || EndNodeEdit(); }
bool TBaseLazyTree::AbortEditing() { return !States().HasAny({tsEditing, tsEditPending}) || CancelNodeEdit(); }

void TBaseLazyTree::AbandonEditing() {
    if (!AbortEditing()) input_->editor.Release();
}

}  // namespace reelpost::tree
