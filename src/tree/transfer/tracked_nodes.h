#pragma once

#include <unordered_set>

#include "tree/model/lazy_node.h"

namespace reelpost::tree {

/// A list of nodes to hold while the application's code runs. Its owner strikes out those that are freed.
class TrackedNodes {
public:
    TrackedNodes() = default;
    explicit TrackedNodes(TNodeArray nodes) : order_(std::move(nodes)), left_(order_.begin(), order_.end()) {}

    void Strike(PLazyNode node) {
        if (!left_.empty()) left_.erase(node);
    }

    /// Skips the nodes that have been struck out by the time their turn comes.
    void ForEach(auto visit) const {
        for (PLazyNode node : order_) {
            if (left_.contains(node)) visit(node);
        }
    }

private:
    TNodeArray order_;
    std::unordered_set<PLazyNode> left_;
};

}  // namespace reelpost::tree
