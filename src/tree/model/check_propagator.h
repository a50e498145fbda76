#pragma once

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// Changes check states, and lets tri-state boxes follow their children and lead them.
class CheckPropagator : public ModelPart {
public:
    using ModelPart::ModelPart;

    static TCheckState NextCheckState(TNodeCheckType type, TCheckState state);
    void SetNodeCheckState(PLazyNode node, TCheckState state);
    bool ChangeCheckState(PLazyNode node, TCheckState state);
    bool UpdateParentCheckState(PLazyNode node, TCheckState state);

private:
    /// Answers the state that the children leave to the node.
    TCheckState PassToChildren(PLazyNode node, TCheckState state);
    void UncheckRadioGroup(PLazyNode node);
    bool ParentFollows(PLazyNode node) const;

    int depth_ = 0;
};

}  // namespace reelpost::tree
