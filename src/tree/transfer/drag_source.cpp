#include "tree/transfer/drag_source.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "tree/base_lazy_tree.h"
#include "tree/input/tree_input.h"
#include "tree/transfer/drag_manager.h"
#include "tree/transfer/drop_actions.h"
#include "tree/transfer/mime_bridge.h"
#include "tree/transfer/node_transfer.h"

namespace reelpost::tree {

namespace {

constexpr TLazyTreeStates kPendingStates{tsOLEDragPending, tsLocalDragPending};
constexpr int kButtonPollInterval = 30;

/// Every tree takes local drags, also one that is closed to the desktop's.
void OpenTreesForDrops(bool all) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* tree = dynamic_cast<TBaseLazyTree*>(widget);
        if (tree != nullptr) tree->viewport()->setAcceptDrops(all || tree->HasOption(toAcceptOLEDrop));
    }
}

}  // namespace

DragSource::DragSource(TBaseLazyTree& tree) : tree_(tree), image_(tree) {
    image_.Fade = true;
    image_.Transparency = 200;
    tree.viewport()->installEventFilter(this);
}

bool DragSource::IsDragging() const {
    return local_drag_runs_ || tree_.States().HasAny(kPendingStates + TLazyTreeStates{tsOLEDragging});
}

void DragSource::Begin(bool immediate, int threshold) {
    if (IsDragging()) return;
    threshold_ = threshold < 0 ? QApplication::startDragDistance() : threshold;
    if (tree_.DragType == dtLocal) {
        tree_.DoStateChange({tsLocalDragPending});
        if (immediate) PerformLocalDrag();
    } else {
        immediate ? tree_.PerformOleDrag(PressPoint()) : tree_.DoStateChange({tsOLEDragPending});
    }
}

bool DragSource::eventFilter(QObject*, QEvent* event) {
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (mouse == nullptr) return false;
    // Stays so when a handler throws, since the drag may have ended the tree.
    bool used = true;
    Guarded([&] { used = Route(*mouse); });
    return used;
}

bool DragSource::Route(const QMouseEvent& event) {
    const TPoint point = ToPoint(event.position().toPoint());
    const bool local = tree_.States().Has(tsLocalDragPending);
    if (event.type() == QEvent::MouseButtonRelease && local) {
        tree_.DragCanceled();
        return true;
    }
    if (event.type() != QEvent::MouseMove || event.buttons() == Qt::NoButton) return false;
    const TPoint way = point - PressPoint();
    if (!tree_.States().HasAny(kPendingStates) || std::max(std::abs(way.X), std::abs(way.Y)) < threshold_) return false;
    local ? PerformLocalDrag() : tree_.PerformOleDrag(PressPoint());
    return true;
}

void DragSource::PrepareTree() {
    tree_.AbortEditing();
    if (PLazyNode hot = std::exchange(tree_.interaction_.HotNode, nullptr)) tree_.RepaintNode(hot);
    if (PLazyNode focused = tree_.FocusedNode(); focused != nullptr && !focused->States.Has(nsSelected)) {
        tree_.InsertNodeIntoSelection(focused, /*force_insert=*/false);
        tree_.RepaintNode(focused);
    }
}

void DragSource::PerformOleDrag(TPoint point) {
    PrepareTree();
    // The drag runs an event loop, in which the tree may be destroyed.
    const QPointer<QObject> alive(this);
    const ScopeExit finish([&] {
        if (!alive) return;
        image_.EndImageDrag();
        tree_.transfer_->ForgetDragSelection();
        tree_.DoStateChange({}, {tsOLEDragging});
    });
    tree_.transfer_->RememberDragSelection();
    tree_.DoStateChange({tsOLEDragging}, {tsClearPending, tsOLEDragPending, tsEditPending});
    // A drag with data has no use for a drag object.
    tree_.DoStartDrag();

    const std::shared_ptr<IDataObject> data = tree_.DragManager().CurrentDataObject();
    if (tree_.DragImageKind != diNoImage) tree_.BuildNodeDragPicture(point, data.get());
    tree_.interaction_.LastDropMode = dmOnNode;
    TDropEffect effect;
    receiver_ = nullptr;
    tree_.StartOleDragLoop(tree_.DragOperations.Empty() ? kAllOperations : tree_.DragOperations, data, effect);
    if (alive) tree_.DoEndDrag(receiver_, Cursor());
    if (alive && effect == TDropEffect{doMove} && tree_.HasOption(toAutoDeleteMovedNodes)) {
        tree_.transfer_->DeleteDraggedNodes();
    }
}

TDropEffect DragSource::RunOleLoop(TDragOperations allowed, std::shared_ptr<IDataObject> data) {
    // Qt deletes it.
    auto* drag = new QDrag(&tree_);
    drag->setMimeData(new DataObjectMime(std::move(data)));
    if (const QPixmap& picture = image_.SystemPicture(); !picture.isNull()) {
        const QSize size = picture.deviceIndependentSize().toSize();
        drag->setPixmap(picture);
        drag->setHotSpot({size.width() / 2, size.height() / 2});
    }
    // Qt sees to Escape and to the drop, but keeps further presses to itself.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [this] {
        Guarded([this] {
            const DragVerdict verdict = tree_.DragManager().QueryContinueDrag(false, CurrentShiftState());
            if (verdict == DragVerdict::kCancel) QDrag::cancel();
        });
    });
    poll.start(kButtonPollInterval);
    return Execute(*drag, allowed);
}

TDropEffect DragSource::Execute(QDrag& drag, TDragOperations allowed) {
    tree_.input_->mouse.CancelClick();
    const QPointer<QDrag> alive(&drag);
    const TDropEffect effect = ToDropEffect(drag.exec(ToDropActions(allowed)));
    if (!alive) return {};
    receiver_ = effect.Empty() ? nullptr : drag.target();
    // Drops land on a scroll area's viewport, but the control is what the application knows.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(receiver_ ? receiver_->parent() : nullptr)) receiver_ = area;
    return effect;
}

void DragSource::PerformLocalDrag() {
    const QPointer<QObject> alive(this);
    const ScopeExit finish([&] {
        OpenTreesForDrops(/*all=*/false);
        if (!alive) return;
        local_drag_runs_ = false;
        tree_.DoStateChange({}, {tsUserDragObject, tsLocalDragging, tsLocalDragPending});
    });
    local_drag_runs_ = true;
    const std::unique_ptr<QObject> drag_object = tree_.DoStartDrag();
    tree_.DoStateChange({tsLocalDragging}, {tsClearPending, tsEditPending, tsLocalDragPending});
    OpenTreesForDrops(/*all=*/true);
    auto* drag = new QDrag(&tree_);
    drag->setMimeData(new LocalDragMime(drag_object ? *drag_object : tree_));
    Execute(*drag, kAllOperations);
    if (alive) tree_.DoEndDrag(receiver_, Cursor());
}

void DragSource::FinishLocalDrag() {
    tree_.DoStateChange({}, {tsUserDragObject, tsLocalDragging, tsLocalDragPending});
    // The drag has swallowed the button's release.
    const TLazyTreeStates states = tree_.States();
    const TMouseButton button = states.Has(tsRightButtonDown)    ? mbRight
                                : states.Has(tsMiddleButtonDown) ? mbMiddle
                                                                 : mbLeft;
    tree_.MouseUp(button, CurrentShiftState() - TShiftState{ssLeft, ssMiddle, ssRight}, Cursor());
}

TPoint DragSource::PressPoint() const { return tree_.input_->mouse.LastClickPosition; }

TPoint DragSource::Cursor() const { return tree_.ScreenToClient(CursorPosition()); }

void DragSource::BuildPicture(TPoint point, const IDataObject* data) {
    const TPoint half{tree_.DragWidth / 2, tree_.DragHeight / 2};
    if (half.X <= 0 || half.Y <= 0) return;
    const TPoint center = point + TPoint{tree_.EffectiveHorizontalOffset(), -tree_.VerticalOffset()};
    const TRect area = TRect::At(center - half, {2 * half.X, 2 * half.Y});
    TBitmap picture(area.Width(), area.Height());
    picture.Canvas().Brush.Color = tree_.Color();
    picture.Canvas().FillRect(picture.Bounds());

    TTreePaintPasses passes{ppSelection, ppSelectedOnly};
    passes.Set(ppMainColumnOnly, tree_.DragImageKind == diMainColumnOnly);
    const TRect content = area.Intersected(tree_.FullAreaRect());
    if (!content.IsEmpty()) tree_.RenderTree(picture.Canvas(), content, content.TopLeft() - area.TopLeft(), passes);

    image_.ColorKey = tree_.Color();
    image_.PrepareImage(picture, tree_.ClientToScreen(point - half), data, tree_.ClientToScreen(point));
}

}  // namespace reelpost::tree
