#pragma once

#include <gmock/gmock.h>

#include "recount.h"

namespace reelpost::tree {

/// A tree whose nodes are named by a letter each. In an outline such as "a(b c) d[e]" round brackets hold the
/// children of an expanded node and square ones those of a collapsed one. It is recounted when it goes.
class LetterTree : public TBaseLazyTree {
public:
    explicit LetterTree(std::string_view outline = "");
    ~LetterTree() override { EXPECT_EQ(Recount(*this).fault, ""); }

    PLazyNode operator[](char letter) const;
    /// '-' for null, '?' for a node without a name.
    char Letter(PLazyNode node) const;
    std::string Letters(const TNodeArray& nodes) const;
    std::string Outline(PLazyNode parent = nullptr) const;
    std::string Selected() const { return Letters(CollectSelectedNodes(false)); }

    /// The way of a stream, which is the only one.
    void SetNodeVisible(PLazyNode node, bool visible);

    /// A handler that adds `prefix` and its node's letter to the log.
    auto Logger(std::string prefix) {
        return [this, prefix](TBaseLazyTree&, PLazyNode node, auto&&...) { Log(prefix + Letter(node)); };
    }
    void Log(const std::string& entry) { log_ += (log_.empty() ? "" : " ") + entry; }
    std::string TakeLog() { return std::exchange(log_, {}); }

    using TBaseLazyTree::AddNodesToSelection;
    using TBaseLazyTree::DoStateChange;
    using TBaseLazyTree::HandleClickSelection;
    using TBaseLazyTree::InsertStreamedNode;
    using TBaseLazyTree::SelectNodeRange;
    using TBaseLazyTree::ToggleSelectionRange;
    using TBaseLazyTree::UnselectNodeRange;
    using TBaseLazyTree::WriteNodesForTransfer;

private:
    std::string log_;
};

/// What a failing handler throws.
struct HandlerFailure : Exception {
    HandlerFailure() : Exception("The handler failed.") {}
};

/// The help context of the tree error that `action` throws; 0 for none.
int TreeErrorOf(const std::function<void()>& action);

}  // namespace reelpost::tree
