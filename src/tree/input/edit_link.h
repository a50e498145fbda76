#pragma once

#include "platform/base/geometry.h"
#include "tree/model/column_index.h"
#include "tree/model/lazy_node.h"

class QEvent;

namespace reelpost::tree {

class TBaseLazyTree;

/// The tree's hold on a cell's editor. The tree sets it up, places and starts it, and at last commits or abandons it.
class ITreeEditLink {
public:
    virtual ~ITreeEditLink() = default;

    /// Shows the editor and gives it the focus. False means that editing did not start.
    virtual bool StartEdit() = 0;
    /// Both hide the editor; only the second takes its value over. False means that it was stopping already.
    virtual bool AbandonEdit() = 0;
    virtual bool CommitEdit() = 0;
    /// Binds to a cell and loads its value. False means that this link cannot edit it.
    virtual bool SetupEdit(TBaseLazyTree& tree, PLazyNode node, TColumnIndex column) = 0;
    virtual TRect EditorBounds() const = 0;
    virtual void ForwardMessage(QEvent& event) = 0;
    /// In the tree's client coordinates.
    virtual void PlaceEditor(TRect rect) = 0;
};

}  // namespace reelpost::tree
