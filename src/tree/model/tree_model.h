#pragma once

#include "tree/model/change_notifier.h"
#include "tree/model/check_propagator.h"
#include "tree/model/focus_model.h"
#include "tree/model/node_expander.h"
#include "tree/model/node_mover.h"
#include "tree/model/node_relations.h"
#include "tree/model/node_sorter.h"
#include "tree/model/node_store.h"
#include "tree/model/node_streamer.h"
#include "tree/model/node_walker.h"
#include "tree/model/row_position_cache.h"
#include "tree/model/selection_model.h"

namespace reelpost::tree {

/// A tree without its window.
struct TreeModel {
    /// `wake` may be called on any thread, and must make the GUI thread call `cache.Proceed()` soon.
    TreeModel(TreeHost& tree, std::function<void()> wake) : host(tree), cache(*this, tree, std::move(wake)) {}

    /// Drops every reference to a node that is about to be freed.
    void ForgetNode(PLazyNode node) {
        notifier.ForgetNode(node);
        selection.ForgetNode(node);
        focus.ForgetNode(node);
    }

    TreeHost& host;
    NodeStore store{*this, host};
    NodeMover mover{*this, host};
    NodeExpander expander{*this, host};
    NodeWalker walker{*this, host};
    SelectionModel selection{*this, host};
    FocusModel focus{*this, host};
    CheckPropagator checks{*this, host};
    ChangeNotifier notifier{*this, host};
    NodeSorter sorter{*this, host};
    NodeStreamer streamer{*this, host};
    /// Last, so that the worker has left before any node is freed.
    RowPositionCache cache;
};

inline bool ModelPart::InState(TLazyTreeState state) const { return model_.notifier.States().Has(state); }
inline bool ModelPart::Updating() const { return model_.notifier.UpdateCount() > 0; }
inline PLazyNode ModelPart::Root() const { return model_.store.RootNode(); }
inline PLazyNode ModelPart::RootIfNull(PLazyNode node) const { return node != nullptr ? node : Root(); }

}  // namespace reelpost::tree
