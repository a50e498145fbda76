#pragma once

#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/model/node_store.h"

namespace reelpost::tree {

/// The base of the collaborators that handle input. Each owns its state and reaches the others through `input_`, but
/// calls whatever is virtual in the tree through `tree_`.
class InputPart {
public:
    InputPart(TreeInput& input, TBaseLazyTree& tree) : input_(input), tree_(tree) {}
    InputPart(const InputPart&) = delete;

protected:
    static constexpr TLazyTreeStates kBandStates{tsDrawSelPending, tsDrawSelecting};
    static constexpr TLazyTreeStates kScrollStates{tsScrollPending, tsScrolling};
    static constexpr TLazyTreeStates kPanningStates{tsWheelPanning, tsWheelScrolling};

    bool HasOption(TreeOption auto option) const { return tree_.HasOption(option); }
    bool InState(TLazyTreeState state) const { return tree_.States().Has(state); }
    bool InAny(TLazyTreeStates states) const { return tree_.States().HasAny(states); }
    void Enter(TLazyTreeStates states) const { tree_.DoStateChange(states); }
    void Leave(TLazyTreeStates states) const { tree_.DoStateChange({}, states); }
    TLazyTreeColumns& Columns() const { return tree_.Header().Columns(); }

    NodeWatch Watch(PLazyNode node) const;
    /// Whether a button is held on a column or a divider.
    bool HeaderBusy() const;
    /// Makes the node's level the one that `toLevelSelectConstraint` keeps to.
    void SelectAtLevelOf(PLazyNode node) const;
    /// Scrolls as a change of the focus does.
    void Reveal(PLazyNode node) const;
    bool ContentIsWider() const { return tree_.ScrollRange().Width > tree_.ClientWidth(); }
    bool ContentIsTaller() const { return tree_.ScrollRange().Height > tree_.ClientHeight(); }
    /// A cell's sides in client coordinates, with the empty cells that follow it, under `toAutoSpanColumns`.
    ColumnSpan SpannedBounds(PLazyNode node, TColumnIndex column) const;

    TreeInput& input_;
    TBaseLazyTree& tree_;
};

}  // namespace reelpost::tree
