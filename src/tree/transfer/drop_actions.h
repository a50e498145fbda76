#pragma once

#include <QMimeData>
#include <QPointer>

#include "tree/transfer/transfer_types.h"

namespace reelpost::tree {

// Both sets number copying, moving and linking alike.
static_assert(Qt::CopyAction == 1 << doCopy && Qt::MoveAction == 1 << doMove && Qt::LinkAction == 1 << doLink);
constexpr TDragOperations kAllOperations{doCopy, doMove, doLink};

inline TDropEffect ToDropEffect(Qt::DropActions actions) {
    return TDropEffect::FromBits(actions.toInt()) & kAllOperations;
}

inline Qt::DropActions ToDropActions(TDropEffect effect) {
    return Qt::DropActions::fromInt((effect & kAllOperations).Bits());
}

/// Qt takes one action for an answer: of several, the first.
inline Qt::DropAction ToDropAction(TDropEffect effect) {
    for (TDragOperation operation : {doCopy, doMove, doLink}) {
        if (effect.Has(operation)) return static_cast<Qt::DropAction>(1 << operation);
    }
    return Qt::IgnoreAction;
}

/// What a local drag carries: no data, only the control or the drag object that it comes from.
struct LocalDragMime : QMimeData {
    explicit LocalDragMime(QObject& from) : source(&from) {
        // Qt starts no drag without a format.
        setData("application/x-reelpost-local-drag", {});
    }

    QPointer<QObject> source;
};

}  // namespace reelpost::tree
