#pragma once

#include <QPointer>

#include "tree/transfer/drag_image.h"
#include "tree/transfer/transfer_types.h"

class QDrag;
class QMouseEvent;

namespace reelpost::tree {

/// Starts a tree's drags once the mouse has gone far enough from the last press, and sees them to their end.
class DragSource : public QObject {
public:
    explicit DragSource(TBaseLazyTree& tree);

    void Begin(bool immediate, int threshold);
    bool IsDragging() const;
    void PerformOleDrag(TPoint point);
    TDropEffect RunOleLoop(TDragOperations allowed, std::shared_ptr<IDataObject> data);
    void BuildPicture(TPoint point, const IDataObject* data);
    void FinishLocalDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Route(const QMouseEvent& event);
    void PrepareTree();
    void PerformLocalDrag();
    /// The tree may be gone when this returns.
    TDropEffect Execute(QDrag& drag, TDragOperations allowed);
    TPoint PressPoint() const;
    TPoint Cursor() const;

    TBaseLazyTree& tree_;
    TTreeDragImage image_;
    int threshold_ = 0;
    bool local_drag_runs_ = false;
    /// What took the last drop, within this process.
    QPointer<QObject> receiver_;
};

}  // namespace reelpost::tree
