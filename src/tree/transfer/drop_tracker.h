#pragma once

#include "tree/transfer/transfer_types.h"

namespace reelpost::tree {

/// Follows a drag over a tree: finds the target node, scrolls, expands, and asks the application.
/// Points are on the screen. What a handler throws is answered as `TransferResult::kUnexpected`.
class DropTracker {
public:
    explicit DropTracker(TBaseLazyTree& tree) : tree_(tree) {}

    TransferResult Enter(TShiftState keys, TPoint point, TDropEffect& effect);
    TransferResult Over(QObject* source, TShiftState keys, TPoint point, TDropEffect& effect, TDragState state);
    void Leave();
    TransferResult Drop(IDataObject& data, TShiftState keys, TPoint point, TDropEffect& effect);

    /// A local drag's drop has the effect that its last move had.
    TDropEffect LocalOver(QObject* source, TShiftState keys, TPoint point, TDragState state);
    TDropEffect LocalDrop(QObject* source, TShiftState keys, TPoint point);

    void ExpandTarget();
    TDropEffect ChooseEffect(const QObject* source, TShiftState shift, TDropEffect allowed) const;

private:
    TShiftState ShiftOf(TShiftState keys) const;
    /// Answers whether the application accepts.
    bool Negotiate(QObject* source, TShiftState keys, TDragState state, TPoint client, TDropEffect& effect);
    bool ScrollNearEdge(TPoint client);
    void TrackTarget(TPoint client);
    TDropMode SideOf(PLazyNode node, TPoint client) const;
    void SetTarget(PLazyNode node);
    void StopTimers();

    TBaseLazyTree& tree_;
    TDropEffect local_effect_;
};

}  // namespace reelpost::tree
