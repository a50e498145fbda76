#include "tree/view/line_image.h"

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

namespace {

TTreeLineType OwnLine(TBaseLazyTree& tree, PLazyNode node) {
    const bool first_of_all = node->Parent == tree.RootNode() && tree.IsFirstShownChild(node->Parent, node);
    if (tree.HasShownSiblingAfter(node)) return first_of_all ? ltBottomRight : ltTopDownRight;
    return first_of_all ? ltRight : ltTopRight;
}

/// What the rows below a node show in its level.
TTreeLineType PassingLine(TBaseLazyTree& tree, PLazyNode node) {
    return tree.HasShownSiblingAfter(node) ? ltTopDown : ltNone;
}

}  // namespace

int BuildLineImage(TBaseLazyTree& tree, PLazyNode node, TLineImage& lines) {
    int selected = 0;
    lines.assign(1, OwnLine(tree, node));
    for (PLazyNode above = node->Parent; above != tree.RootNode(); above = above->Parent) {
        lines.push_back(PassingLine(tree, above));
        selected += above->States.Has(nsSelected);
    }
    if (!tree.HasOption(toShowRoot)) lines.pop_back();
    std::ranges::reverse(lines);
    return selected;
}

int AdvanceLineImage(TBaseLazyTree& tree, PLazyNode node, PLazyNode next, TLineImage& lines) {
    int selected = 0;
    if (next->Parent == node) {
        if (!lines.empty()) lines.back() = PassingLine(tree, node);
        lines.emplace_back();
        selected += node->States.Has(nsSelected);
    } else {
        for (; node->Parent != next->Parent && !lines.empty(); node = node->Parent) {
            lines.pop_back();
            selected -= node->Parent->States.Has(nsSelected);
        }
    }
    if (!lines.empty()) lines.back() = OwnLine(tree, next);
    return selected;
}

TLineImage BandsOf(PLazyNode node, const TLineImage& lines) {
    TLineImage bands(lines.size(), ltLeft);
    if (node->States.Has(nsExpanded) && !node->States.Has(nsAllChildrenHidden)) return bands;
    for (int level = std::ssize(lines) - 1; level >= 0; --level) {
        if (lines[level] != ltNone && lines[level] != ltTopDown) {
            bands[level] = ltLeftBottom;
        } else if (level + 1 < std::ssize(lines) && (lines[level + 1] == ltNone || lines[level + 1] == ltTopRight)) {
            // The band inside ends in this row, and so does this one.
            bands[level] = bands[level + 1];
        }
    }
    return bands;
}

}  // namespace reelpost::tree
