#pragma once

#include "tree/view/view_types.h"

namespace reelpost::tree {

/// Fills `lines` for the row of `node`, one entry for each level that it is indented by, and answers how many of
/// its ancestors are selected.
int BuildLineImage(TBaseLazyTree& tree, PLazyNode node, TLineImage& lines);

/// Turns the lines of the row of `node` into those of the row below, `next`. Answers by how much the number of
/// selected ancestors changes.
int AdvanceLineImage(TBaseLazyTree& tree, PLazyNode node, PLazyNode next, TLineImage& lines);

/// The lines that frame the indentation of the row of `node` as nested bands.
TLineImage BandsOf(PLazyNode node, const TLineImage& lines);

}  // namespace reelpost::tree
