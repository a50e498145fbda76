#pragma once

#include <QPointer>
#include <QTimer>

#include "tree/transfer/drop_tracker.h"

class QDropEvent;

namespace reelpost::tree {

/// Turns Qt's drag events on a tree's client area into calls of its drag manager or, for a local drag, its tracker.
class DropSite : public QObject {
public:
    explicit DropSite(TBaseLazyTree& tree);

    DropTracker& Tracker() { return tracker_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Handle(QDropEvent& event);
    TDropEffect Enter(const QDropEvent& event);
    TDropEffect Move();
    TDropEffect Drop(const QDropEvent& event);
    void Leave();

    TBaseLazyTree& tree_;
    DropTracker tracker_;
    /// Qt reports a drag only while the mouse moves, but scrolling at an edge must go on while it rests.
    QTimer repeat_;

    // The drag, as it was last reported.
    bool is_over_ = false;
    bool is_local_ = false;
    QPointer<QObject> local_source_;
    TShiftState keys_;
    TPoint point_;
    TDropEffect allowed_;
};

}  // namespace reelpost::tree
