#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// Starts, places and ends the editor of the focused node.
class EditController : public InputPart {
public:
    using InputPart::InputPart;

    bool EditCell(PLazyNode node, TColumnIndex column);
    void BeginIn(TColumnIndex column);
    /// In the focused column, unless a double click or anything else comes first.
    void BeginAfterDelay();
    void DropPending();

    void Begin();
    void Position();
    bool End();
    bool Cancel();
    /// Lets go of an editor that refuses to stop.
    void Release();

private:
    TColumnIndex& Column() const { return tree_.interaction_.EditColumn; }

    /// Copied for each call, during which the editor may well end the edit.
    std::shared_ptr<ITreeEditLink> link_;
};

}  // namespace reelpost::tree
