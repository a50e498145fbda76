#pragma once

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// The focused node and column.
class FocusModel : public ModelPart {
public:
    using ModelPart::ModelPart;

    PLazyNode Node() const { return node_; }
    TColumnIndex Column() const { return column_; }
    /// Nobody is asked or told.
    void StoreColumn(TColumnIndex column) { column_ = column; }
    void ForgetNode(PLazyNode node) {
        if (node_ == node) node_ = nullptr;
    }

    void ChangeFocus(PLazyNode node, bool ask);
    void MoveFocusTo(PLazyNode node);
    void FocusCell(PLazyNode node, TColumnIndex column);
    void ChangeFocusedColumn(TColumnIndex column);
    /// Takes the focus off a node that leaves the tree, whatever an editor says.
    void Release();

private:
    void Leave(PLazyNode next);
    void ShowFocusedNode();

    PLazyNode node_ = nullptr;
    TColumnIndex column_ = kNoColumn;
};

}  // namespace reelpost::tree
