#pragma once

#include "../model/letter_tree.h"

namespace reelpost::tree {

/// Selects exactly these nodes.
inline void Select(LetterTree& tree, std::string_view letters) {
    tree.SetOption(toMultiSelect);
    tree.UnselectAll();
    for (char letter : letters) tree.SetNodeSelected(tree[letter], true);
}

}  // namespace reelpost::tree
