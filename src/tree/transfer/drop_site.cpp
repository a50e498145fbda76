#include "tree/transfer/drop_site.h"

#include <QDropEvent>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "tree/base_lazy_tree.h"
#include "tree/transfer/drag_manager.h"
#include "tree/transfer/drop_actions.h"
#include "tree/transfer/mime_bridge.h"

namespace reelpost::tree {

namespace {

constexpr int kRepeatInterval = 50;

}  // namespace

DropSite::DropSite(TBaseLazyTree& tree) : tree_(tree), tracker_(tree) {
    repeat_.setInterval(kRepeatInterval);
    connect(&repeat_, &QTimer::timeout, this, [this] { Guarded([this] { Move(); }); });
    tree.viewport()->installEventFilter(this);
}

bool DropSite::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: Guarded([&] { Handle(static_cast<QDropEvent&>(*event)); }); return true;
        case QEvent::DragLeave: Guarded([this] { Leave(); }); return true;
        default: return false;
    }
}

void DropSite::Handle(QDropEvent& event) {
    event.ignore();
    const bool enters = event.type() == QEvent::DragEnter;
    if (!enters && !is_over_) return;
    keys_ = ToShiftState(event.modifiers(), event.buttons());
    point_ = tree_.ClientToScreen(ToPoint(event.position().toPoint()));
    allowed_ = ToDropEffect(event.possibleActions());

    const TDropEffect effect = enters ? Enter(event) : event.type() == QEvent::Drop ? Drop(event) : Move();
    const Qt::DropAction action = ToDropAction(effect & ToDropEffect(event.possibleActions()));
    event.setDropAction(action);
    // Qt reports no moves after a refused entry, and the next node may well be a target.
    event.setAccepted(enters ? is_over_ : action != Qt::IgnoreAction);
}

TDropEffect DropSite::Enter(const QDropEvent& event) {
    const auto* local = dynamic_cast<const LocalDragMime*>(event.mimeData());
    is_local_ = local != nullptr;
    is_over_ = is_local_ || tree_.HasOption(toAcceptOLEDrop);
    if (!is_over_) return {};
    repeat_.start();
    if (is_local_) {
        local_source_ = local->source;
        return tracker_.LocalOver(local_source_, keys_, point_, dsDragEnter);
    }
    TDropEffect effect = allowed_;
    tree_.DragManager().DragEnter(DataObjectOf(*event.mimeData()), keys_, point_, effect);
    return effect;
}

TDropEffect DropSite::Move() {
    repeat_.start();
    if (is_local_) return tracker_.LocalOver(local_source_, keys_, point_, dsDragMove);
    TDropEffect effect = allowed_;
    tree_.DragManager().DragOver(keys_, point_, effect);
    return effect;
}

TDropEffect DropSite::Drop(const QDropEvent& event) {
    is_over_ = false;
    repeat_.stop();
    if (is_local_) return tracker_.LocalDrop(local_source_, keys_, point_);
    TDropEffect effect = allowed_;
    const TransferResult result = tree_.DragManager().Drop(DataObjectOf(*event.mimeData()), keys_, point_, effect);
    return result == TransferResult::kOk ? effect : TDropEffect{};
}

void DropSite::Leave() {
    repeat_.stop();
    if (!std::exchange(is_over_, false)) return;
    if (is_local_) {
        tracker_.LocalOver(local_source_, keys_, point_, dsDragLeave);
    } else {
        tree_.DragManager().DragLeave();
    }
}

}  // namespace reelpost::tree
