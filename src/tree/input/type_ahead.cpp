#include "tree/input/type_ahead.h"

#include <QApplication>

#include "tree/input/tree_input.h"

namespace reelpost::tree {

void TypeAhead::Type(char16_t character) {
    tree_.KillTimer(kSearchTimer);
    if (tree_.IncrementalSearch() == isNone) return;
    const ScopeExit wait([&] { tree_.SetTimer(kSearchTimer, tree_.IncrementalSearchTimeout); });
    if (character == 0) return;
    Enter({tsIncrementalSearching});
    Search(character);
}

void TypeAhead::End() {
    tree_.KillTimer(kSearchTimer);
    text_.clear();
    last_hit_ = nullptr;
    Leave({tsIncrementalSearching});
}

void TypeAhead::Search(char16_t character) {
    const bool erases = character == u'\b';
    if (erases && text_.size() <= 1) return;
    const bool backward = (tree_.IncrementalSearchDirection == sdBackward) != erases;
    PLazyNode node = StartNode();
    // The same letter again steps to the next node that starts with it, unless this one starts with both.
    const bool cycles = text_.size() == 1 && text_[0] == character &&
                        (node == nullptr || tree_.DoIncrementalSearch(node, text_ + character) != 0);
    if (text_.empty() || node == nullptr || cycles || erases) node = Step(node, backward);
    if (node == nullptr) return;
    if (erases) text_.pop_back();
    const std::u16string text = cycles || erases ? text_ : text_ + character;

    const NodeWatch found = Watch(Find(node, backward, text));
    if (!found) return QApplication::beep();
    tree_.UnselectAll();
    text_ = text;
    last_hit_ = found.Get();
    if (found) tree_.MoveFocusTo(found.Get());
    if (found) tree_.SetNodeSelected(found.Get(), true);
}

PLazyNode TypeAhead::StartNode() const {
    if (tree_.IncrementalSearchStart == ssAlwaysStartOver) return nullptr;
    const PLazyNode node = tree_.IncrementalSearchStart == ssLastHit ? last_hit_ : tree_.FocusedNode();
    if (node == nullptr || (tree_.IncrementalSearch() == isInitializedOnly && !node->States.Has(nsInitialized))) {
        return nullptr;
    }
    return tree_.IncrementalSearch() != isVisibleOnly || tree_.IsFullyVisible(node) ? node : nullptr;
}

PLazyNode TypeAhead::Step(PLazyNode node, bool backward) const {
    switch (tree_.IncrementalSearch()) {
        case isInitializedOnly:
            if (node != nullptr) node = backward ? tree_.GetPreviousNodeNoInit(node) : tree_.GetNextNodeNoInit(node);
            return node != nullptr ? node : backward ? tree_.GetLastNodeNoInit() : tree_.GetFirstNodeNoInit();
        case isVisibleOnly:
            if (node != nullptr) node = backward ? tree_.GetPreviousVisibleNode(node) : tree_.GetNextVisibleNode(node);
            return node != nullptr ? node : backward ? tree_.GetLastVisibleNode() : tree_.GetFirstVisibleNode();
        default:
            if (node != nullptr) node = backward ? tree_.GetPreviousNode(node) : tree_.GetNextNode(node);
            return node != nullptr ? node : backward ? tree_.GetLastNode() : tree_.GetFirstNode();
    }
}

PLazyNode TypeAhead::Find(PLazyNode first, bool backward, const std::u16string& text) const {
    PLazyNode node = first;
    // Counted too, since a handler may hide the node that the walk is to come back to.
    for (uint32_t tried = 0; node != nullptr && tried < tree_.RootNode()->TotalCount; ++tried) {
        if (tree_.DoIncrementalSearch(node, text) == 0) return node;
        node = Step(node, backward);
        if (node == first) break;
    }
    return nullptr;
}

}  // namespace reelpost::tree
