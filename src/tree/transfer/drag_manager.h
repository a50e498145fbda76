#pragma once

#include <QPointer>

#include "tree/transfer/transfer_types.h"

namespace reelpost::tree {

enum class DragVerdict { kContinue, kDrop, kCancel };

/// A tree's partner in drags that carry data: their target while one is over it, and their source when one starts
/// there. Points are on the screen.
class ITreeDragManager {
public:
    virtual ~ITreeDragManager() = default;

    /// That of the drag over the tree; without one, a new one for a drag to start with.
    virtual std::shared_ptr<IDataObject> CurrentDataObject() = 0;
    /// Where the drag over the tree comes from, if that is a tree of this process.
    virtual TBaseLazyTree* SourceTree() const = 0;
    /// Whether a drag is over the tree.
    virtual bool DragIsOver() const = 0;

    virtual TransferResult DragEnter(std::shared_ptr<IDataObject> data, TShiftState keys, TPoint point,
                                     TDropEffect& effect) = 0;
    virtual TransferResult DragOver(TShiftState keys, TPoint point, TDropEffect& effect) = 0;
    virtual TransferResult DragLeave() = 0;
    virtual TransferResult Drop(std::shared_ptr<IDataObject> data, TShiftState keys, TPoint point,
                                TDropEffect& effect) = 0;

    virtual DragVerdict QueryContinueDrag(bool escape_pressed, TShiftState keys) const = 0;
};

class TTreeDragManager : public ITreeDragManager {
public:
    explicit TTreeDragManager(TBaseLazyTree& owner) : owner_(owner) {}

    std::shared_ptr<IDataObject> CurrentDataObject() override;
    TBaseLazyTree* SourceTree() const override;
    bool DragIsOver() const override { return data_ != nullptr; }

    TransferResult DragEnter(std::shared_ptr<IDataObject> data, TShiftState keys, TPoint point,
                             TDropEffect& effect) override;
    TransferResult DragOver(TShiftState keys, TPoint point, TDropEffect& effect) override;
    TransferResult DragLeave() override;
    TransferResult Drop(std::shared_ptr<IDataObject> data, TShiftState keys, TPoint point,
                        TDropEffect& effect) override;

    DragVerdict QueryContinueDrag(bool escape_pressed, TShiftState keys) const override;

private:
    void Release();

    TBaseLazyTree& owner_;
    QPointer<QObject> source_;
    std::shared_ptr<IDataObject> data_;
};

}  // namespace reelpost::tree
