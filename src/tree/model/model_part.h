#pragma once

#include "tree/model/tree_host.h"

namespace reelpost::tree {

struct TreeModel;

/// The base of the model's collaborators. Each owns its state and reaches the others through `model_`, but calls
/// whatever is virtual in the tree through `host_`.
class ModelPart {
public:
    ModelPart(TreeModel& model, TreeHost& host) : model_(model), host_(host) {}
    ModelPart(const ModelPart&) = delete;

protected:
    bool HasOption(TreeOption auto option) const { return host_.Options().Has(option); }
    inline bool InState(TLazyTreeState state) const;
    inline bool Updating() const;
    inline PLazyNode Root() const;
    inline PLazyNode RootIfNull(PLazyNode node) const;

    TreeModel& model_;
    TreeHost& host_;
};

}  // namespace reelpost::tree
